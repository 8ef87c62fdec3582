#include "features/notes/widgets/note_card.h"

#include "core/utils/color_utils.h"
#include "core/utils/html_text.h"
#include "shared/widgets/elided_text.h"

#include <QPainter>
#include <QRegularExpression>

namespace {
constexpr qsizetype kExcerptLength = 600;

// Long contents are cut before tag stripping: the card shows four lines at most.
// The end of a line (a closing block tag or a break) becomes a space first, so the words of two
// lines never run together.
QString excerptOf(const QString& content) {
    static const QRegularExpression lineEnd(
        QStringLiteral("</(?:p|h[1-6]|li|div|blockquote|pre|tr)\\s*>|<br\\s*/?>"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = content.left(4000);
    text.replace(lineEnd, QStringLiteral(" "));
    // Four lines of the widest card hold far less than this; every paint of the card breaks the
    // excerpt into lines, so it is kept short.
    return stripHtml(text).simplified().left(kExcerptLength);
}
} // namespace

NoteCard::NoteCard(const NoteModel& note, bool isSelected, const Colors& colors, QWidget* parent)
    : ColoredCard(isSelected, colors, parent)
    , _note(note)
    , _excerpt(excerptOf(note.content)) {
    setAccessibleName(note.title);
    setAccessibleDescription(_excerpt.left(200));
}

void NoteCard::setNote(const NoteModel& note) {
    if (note == _note)
        return;
    _note = note;
    _excerpt = excerptOf(note.content);
    setAccessibleName(note.title);
    setAccessibleDescription(_excerpt.left(200));
    update();
}

void NoteCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 6, -6, -6);
    p.setPen(hasFocus() ? QPen(colors().text, 2, Qt::DashLine) : Qt::NoPen);
    p.setBrush(backgroundColor());
    p.drawRoundedRect(box, 14, 14);

    const QRect inner = box.toRect().adjusted(14, 14, -14, -14);
    QFont title = font();
    title.setBold(true);
    title.setPixelSize(qBound(14, int(box.width() / 12), 20));
    p.setFont(title);
    p.setPen(colors().text);
    const int titleHeight = QFontMetrics(title).height();
    int y = inner.top();
    // Each text runs in its own direction, whatever the language of the application: an English
    // note keeps its full stop at the end under Arabic, and the other way round.
    p.setLayoutDirection(_note.title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (const QString& line : elidedLines(title, _note.title, inner.width(), 2)) {
        p.drawText(QRect(inner.left(), y, inner.width(), titleHeight), Qt::AlignCenter, line);
        y += titleHeight;
    }
    y += 8;
    QFont body = font();
    body.setPixelSize(qBound(12, int(box.width() / 16), 15));
    p.setFont(body);
    // The softer excerpt stays readable on the card as it shows over the page.
    const QColor card = backgroundColor();
    p.setPen(readableOn(blendColors(card, palette().color(QPalette::Window), card.alphaF()),
                        withOpacity(colors().text, 0.75)));
    const int lineHeight = QFontMetrics(body).height();
    const int room = qMax(0, (inner.bottom() - y) / lineHeight);
    p.setLayoutDirection(_excerpt.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    for (const QString& line : elidedLines(body, _excerpt, inner.width(), qMin(4, room))) {
        p.drawText(QRect(inner.left(), y, inner.width(), lineHeight), Qt::AlignCenter, line);
        y += lineHeight;
    }
}
