#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// Colour text as the application stores and shows it.

// The one reading of colour text: "#RRGGBB" (opaque) or "#AARRGGBB" (alpha first, the form stored
// rows, backups and the server carry; never CSS's alpha-last reading), the "#" optional; and the
// CSS short form "#RGB" (each digit doubled, opaque) that pages and pasted HTML bring, only with
// its "#" so that a word like "bad" stays a word. White space around is ignored. Anything else is
// no colour: each caller keeps its own fallback.
std::optional<QColor> readHexColor(QStringView text);
// The reading of stored colour fields (theme swatches, timings): "#RRGGBB" or "#AARRGGBB", the
// "#" optional, or the colour's 32 ARGB bits as a signed decimal number ("-1" is white); Material
// blue for anything else, including the short form "#RGB", which no stored colour uses, and a
// number without alpha ("12"), which would be a colour that draws nothing. Never fails.
QColor parseHexColor(const QString& text);

// Six upper-case hex digits of red, green and blue; no "#", alpha dropped.
QString colorToHex(const QColor& color);

// The "#rrggbb" form (lower case, alpha dropped) used wherever colours are handed on as text,
// e.g. the colour overrides of themed icons.
struct ColorToHex {
    static QString toHex(const QColor& color);
};

// top laid over bottom at `amount` (0..1), opaque.
QColor blendColors(const QColor& top, const QColor& bottom, double amount);
// The colour with its alpha multiplied by opacity.
QColor withOpacity(QColor color, double opacity);
// The colour as style sheet text: "#rrggbb" when opaque, else "rgba(r, g, b, a)".
QString cssColor(const QColor& color);
// A style sheet's text colour: "color: #aarrggbb;".
QString cssTextColorRule(const QColor& color);

// Colour channels as 8-bit values: channel × 255, rounded, limited to 0..255.
QRgb colorToArgb(const QColor& color);

// The one door for the colour of every mark the views paint (text, hints, icons, the lines of a
// glyph): a mark's colour is chosen together with the ground it is painted on, never alone.
//
// The colour to write on `background` so that it reads at least `minRatio` to 1 (4.5 for body
// text, 3 for large text and icons): `preferred` itself when it does (a translucent colour is
// judged as laid over the background), else `preferred` moved towards black or white, whichever
// the background sets off better, just far enough. Opaque unless `preferred` is returned as is.
QColor readableOn(const QColor& background, const QColor& preferred, double minRatio = 4.5);
// The same for a mark that shows on several grounds (a button's face in its states, a field and
// the page round it, a card and its hover): `preferred` where it reads on every one, else moved
// just far enough to read on all that allow it.
QColor readableOn(const QList<QColor>& grounds, const QColor& preferred, double minRatio = 4.5);
// Small text loses some of its colour at the smoothed edges of its strokes, most in thin glyphs
// ("4", "3"): a small text's colour moved to read aims this high, so that its glyphs as drawn
// read at 4.5:1 too.
constexpr double smallTextRatio = 5.0;
// A glyph of thin lines (the window buttons' 1.6 px strokes) loses still more at its smoothed
// edges: its colour, moved to read, aims this high so that its pixels reach 3:1.
constexpr double thinLineRatio = 4.5;
// The soft fill to lay at `opacity` inside an icon whose lines are `line`, on `ground` (a tick's
// disc, a chosen place's shape): `preferred` itself where the lines read at least `minRatio` on
// the fill as laid, else `preferred` moved towards the ground just far enough (the ground itself
// where even that cannot make the lines read).
QColor fillUnderLines(const QColor& ground, const QColor& line, const QColor& preferred, double opacity,
                      double minRatio = 3.0);
// Light or dark text for a tinted card or chip: white or black, whichever reads better (one of
// them always reads at least 4.5:1).
QColor textOnTint(const QColor& tint);
// Text for a paper of any colour (a note's, a page's own background): a soft near-black or
// near-white, whichever suits the paper, moved towards black or white as far as it must. A
// paper that is not opaque is taken as laid over `under`.
QColor readableTextOn(const QColor& background, const QColor& under = QColor(Qt::white));
// A style sheet with every "color: #rrggbb" it sets made readable on all of `grounds`
// (readableOn); for the coloured buttons of dialogs (a red "Delete") that sit on every palette's
// surface.
QString readableStyleSheet(const QString& styleSheet, const QList<QColor>& grounds);

// Pictures of many colours (emoji) cannot take another colour: they are read by their body, the
// solid part of the picture (its fully covered pixels), laid on the ground.
// The cover (alpha) of a picture's most opaque pixel, 0 to 255.
int strongestCover(const QImage& picture);
// The contrast that at least half of a picture's body reaches against the ground (its median);
// 0 for an empty picture.
double pictureContrast(const QImage& picture, const QColor& ground);
// The ground to lay under such a picture so that at least half its body reads `minRatio` to 1
// (3 for an icon): `ground` itself where it does, else `ground` moved towards black or white,
// whichever needs the smaller step, just far enough (the better end where neither reaches it).
QColor groundUnderPicture(const QImage& picture, const QColor& ground, double minRatio = 3.0);
