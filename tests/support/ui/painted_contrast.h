#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// Contrast as the screen shows it. A widget tree is painted twice: once to pixels (grab) and once
// through a recording engine that notes where each run of text and each small one-colour picture
// (an icon) lands, with the colour it was drawn in. Each mark is then measured against what the
// pixels under it show: the most common colour in its place, other than the mark's own.
struct PaintedMark {
    QRect rect;               // in the root widget's coordinates, clipped to what shows
    QString text;             // empty for an icon
    QColor ink;               // as drawn (alpha and the painter's opacity included)
    bool large = false;       // 24 px and up, or 18.66 px bold and up: 3:1 is enough, as for icons
    QImage picture;           // a picture of many colours (an emoji), drawn alone on a clear ground
    QPoint pictureAt;         // where that picture's top left pixel lies, in the root's coordinates
    QPointer<QWidget> widget; // the widget that painted it
    // A filled shape that shows what a hand-drawn check box is and which state it is in (a
    // switch's knob, and the track it slides on): it stands 3:1 from what lies round it.
    bool part = false;
};

struct ContrastFinding {
    PaintedMark mark;
    QColor ground; // the colour sampled under it
    QColor shown;  // the mark's colour as laid over the ground
    double ratio = 0;
    double least = 0;
    // What the pixels show against the ground, after smoothing, fades and blending: a text's most
    // contrasting pixel, an icon's fourth most contrasting one (a pixel or two at full strength
    // do not make smoothed-away lines read), a filled part's own colour; 0 where none shows.
    double sampled = 0;
    QString describe() const;
};

// The marks the widget and its children paint where they show.
QList<PaintedMark> paintedMarks(QWidget* root);

// Every mark of an enabled widget under its least ratio (4.5:1 for text, a field's hint however large
// included, 3:1 for other large text, icons and the parts of a switch), by its colour or by its pixels: a
// thin glyph whose smoothed strokes never reach their full colour, or a mark under a fade, reads as its
// pixels show. A picture of many colours (an emoji, the toolkit's picture of an arrow) that is all a button
// or label shows is its icon: at least half of its body must read 3:1 on its ground.
// Graphic effects (shadows) are switched off while it looks, so that the marks inside them are seen one by
// one; a fade under way is left as it is (and what it fades is not measured). Only what lies in `region` (of
// the root; all of it when empty) is looked at.
QList<ContrastFinding> lowContrastMarks(QWidget* root, const QRect& region = QRect());
// Every mark measured, for reporting the figures.
QList<ContrastFinding> measuredMarks(QWidget* root, const QRect& region = QRect());
