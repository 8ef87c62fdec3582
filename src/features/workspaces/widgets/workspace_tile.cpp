#include "features/workspaces/widgets/workspace_tile.h"

#include "core/utils/color_utils.h"
#include "core/utils/duration_text.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/key_activation.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>

namespace {
constexpr int kMarginX = 10;
constexpr int kMarginY = 8;
constexpr int kIconSize = 48;
// Between the icon and the texts, and between the name and the age.
constexpr int kIconGap = 12;
constexpr int kAgeGap = 6;
constexpr int kLineGap = 2;
} // namespace

WorkspaceTile::WorkspaceTile(const WorkspaceModel& workspace, bool selected, const QDateTime& now,
                             const QColor& textColor, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent)
    , _id(workspace.id)
    , _selected(selected)
    , _accent(workspaceColorOf(workspace.color))
    , _text(selected ? QColor(Qt::white) : textColor)
    , _onTap(std::move(onTap))
    , _iconText(workspaceIconText(workspace.icon))
    , _name(workspace.name)
    , _age(UnitText::days(workspaceAgeDays(workspace.createdAt, now)))
    , _description(workspace.description.value_or(QStringLiteral("Click to open"))) {
    setObjectName(QStringLiteral("workspaceTile"));
    KeyActivation::install(this, [this] {
        if (_onTap)
            _onTap();
    });
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_name);
    setAccessibleDescription(_description);
    // Painted rather than styled: a list of many tiles builds much faster without style sheets.
    setAttribute(Qt::WA_StyledBackground, false);
}

QFont WorkspaceTile::nameFont() const {
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    return bold;
}

QSize WorkspaceTile::sizeHint() const {
    // Names and descriptions are cut rather than widening the list, so only the height asks for room.
    if (!_sizeHint.isValid()) {
        const int lines = QFontMetrics(nameFont()).height() + kLineGap + fontMetrics().height();
        _sizeHint = QSize(2 * kMarginX + kIconSize + kIconGap, qMax(kIconSize, lines) + 2 * kMarginY);
    }
    return _sizeHint;
}

QSize WorkspaceTile::minimumSizeHint() const {
    return sizeHint();
}

QRect WorkspaceTile::iconRect() const {
    const QRect box(kMarginX, (height() - kIconSize) / 2, kIconSize, kIconSize);
    return QStyle::visualRect(layoutDirection(), rect(), box);
}

QPixmap WorkspaceTile::iconPixmap() const {
    // Emoji come from a colour font whose glyphs are pictures: measuring or drawing one decodes
    // the picture again each time. The icon is therefore drawn once per text, font and screen
    // scale, and every tile that shows it reuses the drawing.
    const QFont large = workspaceIconFont(font());
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("workspaceTileIcon|%1|%2|%3@%4|%5")
                            .arg(_iconText, large.key())
                            .arg(kIconSize)
                            .arg(ratio)
                            .arg(_accent.name());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(QSize(kIconSize, kIconSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setFont(fittedFont(large, _iconText, kIconSize - 6));
    // A word in place of an emoji is written in white or black, whichever reads on the
    // workspace's colour.
    p.setPen(textOnTint(_accent));
    p.drawText(QRect(0, 0, kIconSize, kIconSize), Qt::AlignCenter | Qt::TextSingleLine, _iconText);
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void WorkspaceTile::paintEvent(QPaintEvent*) {
    // One painter for the frame and the rest.
    QPainter p(this);
    drawFrame(&p);
    p.setRenderHint(QPainter::Antialiasing);
    if (_selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(selectedColor());
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    if (hasFocus()) {
        p.setPen(QPen(_accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    const QRect icon = iconRect();
    p.setPen(Qt::NoPen);
    p.setBrush(_accent);
    p.drawRoundedRect(QRectF(icon), 10, 10);
    p.drawPixmap(icon.topLeft(), iconPixmap());

    // The texts, laid out from the start of the line and mirrored for a right-to-left interface:
    // the name with the age at the end of its line, the description under them. Both are one
    // line, cut with an ellipsis; they are drawn as plain text.
    const Qt::LayoutDirection direction = layoutDirection();
    const auto visual = [&](const QRect& r) { return QStyle::visualRect(direction, rect(), r); };
    const Qt::Alignment start = QStyle::visualAlignment(direction, Qt::AlignLeft) | Qt::AlignAbsolute;
    const Qt::Alignment end = QStyle::visualAlignment(direction, Qt::AlignRight) | Qt::AlignAbsolute;
    measureTexts();
    const QFont bold = nameFont();
    const int nameHeight = QFontMetrics(bold).height();
    const int lineHeight = fontMetrics().height();
    const int left = kMarginX + kIconSize + kIconGap;
    const int right = width() - kMarginX;
    const int top = (height() - (nameHeight + kLineGap + lineHeight)) / 2;
    const QRect nameRect(left, top, qMax(0, right - _ageWidth - kAgeGap - left), nameHeight);
    const QRect ageRect(right - _ageWidth, top, _ageWidth, nameHeight);
    const QRect descriptionRect(left, top + nameHeight + kLineGap, qMax(0, right - left), lineHeight);

    // The texts, the softer ones too, read on the chosen tile's colour or on the page.
    const QColor ground = _selected ? selectedColor() : palette().color(QPalette::Window);
    p.setFont(bold);
    p.setPen(readableOn(ground, _text));
    p.drawText(visual(nameRect), start | Qt::AlignVCenter | Qt::TextSingleLine, _shownName);
    p.setFont(font());
    const auto soft = [this, &ground](double opacity) {
        return readableOn(ground, withOpacity(_text, opacity), smallTextRatio);
    };
    p.setPen(soft(0.6));
    p.drawText(visual(ageRect), end | Qt::AlignVCenter | Qt::TextSingleLine, _age);
    p.setPen(soft(0.7));
    p.drawText(visual(descriptionRect), start | Qt::AlignVCenter | Qt::TextSingleLine, _shownDescription);
}

void WorkspaceTile::measureTexts() const {
    if (_measuredWidth == width())
        return;
    _measuredWidth = width();
    const QFontMetrics metrics = fontMetrics();
    _ageWidth = metrics.horizontalAdvance(_age);
    const int textWidth = qMax(0, width() - 2 * kMarginX - kIconSize - kIconGap);
    _shownName =
        QFontMetrics(nameFont()).elidedText(_name, Qt::ElideRight, qMax(0, textWidth - _ageWidth - kAgeGap));
    _shownDescription = metrics.elidedText(_description, Qt::ElideRight, textWidth);
}

void WorkspaceTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        _sizeHint = QSize();
        _measuredWidth = -1;
    }
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        update();
}

void WorkspaceTile::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}
