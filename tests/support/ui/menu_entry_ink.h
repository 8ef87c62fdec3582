#pragma once

#include "core/utils/material_scheme.h"

#include <QAction>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QString>
#include <algorithm>
#include <cstdlib>

// An entry of an open menu as painted: the colour most of it shows (its ground) and its letters'
// strongest pixel (a stroke covers whole pixels, so that pixel is the colour they were drawn in).
struct EntryInk {
    QColor ground;
    QColor letters;
};

inline EntryInk entryInk(QMenu* menu, QAction* entry) {
    const QImage shown = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place = menu->actionGeometry(entry) & shown.rect();
    QHash<QRgb, int> counts;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x)
            ++counts[shown.pixel(x, y)];
    }
    EntryInk ink;
    int most = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ink.ground = QColor::fromRgb(it.key());
        }
    }
    ink.letters = ink.ground;
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor pixel = shown.pixel(x, y);
            if (contrastRatio(pixel, ink.ground) > contrastRatio(ink.letters, ink.ground))
                ink.letters = pixel;
        }
    }
    return ink;
}

// Whether the letters are `colour`'s hue (moved towards black or white to read, as readableOn
// moves it) and read as text on their ground.
inline bool inkIsHueOf(const EntryInk& ink, const QColor& colour) {
    const int apart = std::abs(ink.letters.hsvHue() - colour.hsvHue());
    return ink.letters.hsvSaturation() >= 40 && std::min(apart, 360 - apart) <= 12 &&
           contrastRatio(ink.letters, ink.ground) >= 4.5;
}

// What is wrong with an open menu of two entries whose last one deletes: that one must read in
// `colour`'s hue, the first one not, at rest and with either under the highlight. Empty where
// nothing is.
inline QString deleteEntryFault(QMenu* menu, const QColor& colour) {
    const QList<QAction*> entries = menu->actions();
    if (entries.size() != 2)
        return QStringLiteral("%1 entries").arg(entries.size());
    for (QAction* highlighted : {static_cast<QAction*>(nullptr), entries.first(), entries.last()}) {
        menu->setActiveAction(highlighted);
        const EntryInk remove = entryInk(menu, entries.last());
        if (!inkIsHueOf(remove, colour))
            return QStringLiteral("\"%1\" %2 on %3, wanted the hue of %4")
                .arg(entries.last()->text(), remove.letters.name(), remove.ground.name(), colour.name());
        if (inkIsHueOf(entryInk(menu, entries.first()), colour))
            return QStringLiteral("\"%1\" in the hue of %2").arg(entries.first()->text(), colour.name());
    }
    return {};
}
