#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;

// The saturation-value square of the HSV picker.
class SaturationValueArea final : public QWidget {
    Q_OBJECT

public:
    explicit SaturationValueArea(QWidget* parent = nullptr);
    void setHsv(qreal hue, qreal saturation, qreal value);

Q_SIGNALS:
    void picked(qreal saturation, qreal value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(const QPointF& at);
    // Moves the thumb by steps of 5 per cent: across for the saturation, up for the brightness.
    void step(int saturationSteps, int valueSteps);
    // Tells screen readers the brightness and the saturation it now holds.
    void told();
    qreal _hue = 0, _saturation = 0, _value = 1;
};

// The rainbow slider that chooses the hue.
class HueSlider final : public QWidget {
    Q_OBJECT

public:
    explicit HueSlider(QWidget* parent = nullptr);
    void setHue(qreal hue);
    QSize sizeHint() const override { return QSize(200, 22); }

Q_SIGNALS:
    void picked(qreal hue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(qreal x);
    // Moves the hue by steps of 5 degrees, round the circle.
    void step(int steps);
    qreal _hue = 0;
};

// An HSV colour picker: a saturation-value area above a hue slider, optionally with its own
// hexadecimal input. Colours it reports are opaque.
class HsvColorPicker final : public QWidget {
    Q_OBJECT

public:
    HsvColorPicker(const QColor& initial, int width, qreal areaHeightRatio, bool withHexInput,
                   QWidget* parent = nullptr);

    QColor color() const;
    // Shows a colour without reporting it.
    void setColor(const QColor& color);
    QLineEdit* hexInput() const { return _hex; }
    SaturationValueArea* area() const { return _area; }
    HueSlider* hueSlider() const { return _hueSlider; }

Q_SIGNALS:
    void colorChanged(const QColor& color);

private:
    void changed();
    void showHex();

    qreal _hue = 0, _saturation = 0, _value = 0;
    SaturationValueArea* _area;
    HueSlider* _hueSlider;
    QLineEdit* _hex = nullptr;
    bool _typing = false;
};
