#pragma once

#include <QImage>
#include <QLabel>
#include <utility>

// A label painted in red on black, 400 by 30 pixels, so that where its text stands can be read
// from its pixels.
inline void paintRedOnBlack(QLabel& label) {
    QPalette colors = label.palette();
    colors.setColor(QPalette::Window, Qt::black);
    colors.setColor(QPalette::WindowText, Qt::red);
    label.setPalette(colors);
    label.setAutoFillBackground(true);
    label.resize(400, 30);
}

// The horizontal span of the pixels the label painted in its text colour.
inline std::pair<int, int> inkSpan(QLabel& label) {
    const QImage image = label.grab().toImage();
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(image.pixel(x, y)) > 128) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
        }
    }
    return {first, last};
}
