/*
 * Draws one feed post as a card that can be tapped or activated by key, both ending in the same
 * callback. The constructor builds the child widgets once and fits their colours to the card's
 * fill as it looks over the page. After that, focus events change the border through applyStyle(),
 * and the title and excerpt re-cut themselves when their width changes. New colours or
 * translations need a new card.
 */
#include "features/community/widgets/community_post_card.h"

#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/material_scheme.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/elided_text.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/tinted_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// The card's own fill: a faint wash of the accent.
QColor postCardFill(const QColor& accent) {
    // The constructor measures contrast against this fill and applyStyle() paints it, so both must
    // take it from here.
    return withOpacity(accent, 0.05);
}

QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // QLabel's default format would render text that looks like markup as rich text; post texts
    // must appear as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Plain text on at most two lines, re-cut with an ellipsis whenever the width changes.
class TwoLineLabel final : public QLabel {
public:
    // The label starts out empty; resizeEvent() puts in the first cut once the width is known.
    TwoLineLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , _full(text) {
        setTextFormat(Qt::PlainText);
        // Ignored lets the layout disregard the text's width, so a long title cannot widen the
        // card.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(text);
        // The cut is only for display; a screen reader gets the whole text.
        setAccessibleName(text);
    }
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString cut = elidedLines(font(), _full, qMax(40, width()), 2).join(QLatin1Char('\n'));
        // setText() can trigger a new layout and with it another resize, so an unchanged cut is
        // not set again.
        if (cut != text())
            setText(cut);
    }
    // The height follows the number of lines at the current width: two lines at a line spacing of
    // 19 give 19 * 2 + 2 = 40 pixels. qMax() keeps the height of one line when there is no text.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int lines = qMax(1, int(elidedLines(font(), _full, qMax(40, width()), 2).size()));
        return QSize(QLabel::sizeHint().width(), fm.lineSpacing() * lines + 2);
    }
    // Equal to the hint, so that a tight layout cannot squeeze the second line away.
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QString _full;
};
} // namespace

// onTap may be empty, and the card then ignores taps. colors.page may be invalid, and the widget's
// own Window colour then stands in for the page.
CommunityPostCard::CommunityPostCard(const CommunityPost& post, std::function<void()> onTap,
                                     const Colors& colors, QWidget* parent)
    : QFrame(parent)
    , _post(post)
    , _onTap(std::move(onTap))
    , _colors(colors) {
    setObjectName(QStringLiteral("communityPostCard"));
    KeyActivation::install(this, [this] {
        if (_onTap)
            _onTap();
    });
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(post.title);
    setAccessibleDescription(badgeText());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    // Texts read on the card's faint fill over the page; the softer ones as far as they still do.
    const QColor ground = composited(postCardFill(colors.accent),
                                     colors.page.isValid() ? colors.page : palette().color(QPalette::Window));
    const QColor text = readableOn(ground, colors.text);
    const QColor dim = readableOn(ground, withOpacity(colors.text, 0.6), smallTextRatio);
    const QString dimStyle = QStringLiteral("color: %1; font-size: 12px;").arg(dim.name(QColor::HexArgb));

    auto* top = new QHBoxLayout;
    auto* badge = plain(badgeText(), this);
    badge->setObjectName(QStringLiteral("badge"));
    // Pages take the accent and notes a fixed green, so the badge's text colour is picked for
    // whichever fill applies.
    const QColor badgeColor = post.isPage() ? colors.accent : QColor(0x43, 0xA0, 0x47);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 11px; font-weight: 600;"
                                        " border-radius: 8px; padding: 3px 8px;")
                             .arg(badgeColor.name(), textOnTint(badgeColor).name()));
    top->addWidget(badge);
    top->addStretch(1);
    auto* date = plain(dateText(), this);
    date->setObjectName(QStringLiteral("date"));
    date->setStyleSheet(dimStyle);
    top->addWidget(date);
    column->addLayout(top);

    auto* title = new TwoLineLabel(post.title, this);
    title->setObjectName(QStringLiteral("title"));
    QFont titleFont = title->font();
    // TwoLineLabel cuts and measures with font(), so size and weight are set on the font and the
    // style sheet carries only the colour.
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
    column->addWidget(title);
    // An empty excerpt gets no label, which would otherwise still take up the height of one line.
    if (!post.excerpt.isEmpty()) {
        auto* excerpt = new TwoLineLabel(post.excerpt, this);
        excerpt->setObjectName(QStringLiteral("excerpt"));
        QFont small = excerpt->font();
        small.setPixelSize(13);
        excerpt->setFont(small);
        excerpt->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
        column->addWidget(excerpt);
    }

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    auto* avatar = plain(avatarText(), this);
    avatar->setObjectName(QStringLiteral("avatar"));
    avatar->setAlignment(Qt::AlignCenter);
    // The radius of 12 in the style below is half of this side, which makes the avatar a circle.
    avatar->setFixedSize(24, 24);
    // A translucent tint; the letter's contrast is therefore measured on the tint laid over the
    // card's ground.
    const QColor avatarFill = withOpacity(colors.accent, 0.2);
    avatar->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 12px; font-size: 11px; font-weight: 600;")
            .arg(avatarFill.name(QColor::HexArgb), readableOn(composited(avatarFill, ground), text).name()));
    bottom->addWidget(avatar);
    auto* author = plain(post.author, this);
    author->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(text.name()));
    bottom->addWidget(author);
    bottom->addStretch(1);
    // Adds an icon, its number and a gap to the bottom row. Called after the stretch, so the
    // counters sit at the right edge.
    const auto counter = [&](const QString& icon, int value, const QString& name) {
        auto* glyph = new QLabel(this);
        // The icon gets the opaque mix of the dimmed colour and the ground, to match the number
        // beside it, whose style keeps the alpha.
        glyph->setPixmap(tintedIcon(icon, composited(dim, ground), 14, devicePixelRatioF()));
        bottom->addWidget(glyph);
        auto* number = plain(QString::number(value), this);
        number->setObjectName(name);
        number->setStyleSheet(dimStyle);
        bottom->addWidget(number);
        bottom->addSpacing(8);
    };
    counter(QStringLiteral("icons/glyph/icon-eye.svg"), post.views, QStringLiteral("views"));
    counter(QStringLiteral("icons/ui/icon-heart.svg"), post.likes, QStringLiteral("likes"));
    column->addLayout(bottom);
    // Gives the card its fill and thin border before a focus event arrives.
    applyStyle(false);
}

QString CommunityPostCard::badgeText() const {
    return _post.isPage() ? QStringLiteral("📄 ") + t().pages()
                          : QStringLiteral("📝 ") + t().notesMetricLabel();
}

QString CommunityPostCard::avatarText() const {
    // An author "xyz" gives "X"; an empty one gives "?".
    return _post.author.isEmpty() ? QStringLiteral("?") : _post.author.left(1).toUpper();
}

QString CommunityPostCard::dateText() const {
    // Worked out against the clock's time when the constructor calls it; the label is not updated
    // later.
    return formatPostDate(_post.createdAt, Clock::current().now());
}

void CommunityPostCard::applyStyle(bool focused) {
    const QColor fill = postCardFill(_colors.accent);
    // The id selector keeps the border off the child labels, since QLabel is itself a QFrame. With
    // focus the border is 2 pixels in the text colour, otherwise 1 pixel in the border colour.
    setStyleSheet(
        QStringLiteral(
            "QFrame#communityPostCard { background: %1; border: %2px solid %3; border-radius: 12px; }")
            .arg(fill.name(QColor::HexArgb))
            .arg(focused ? 2 : 1)
            .arg(focused ? _colors.text.name() : _colors.border.name(QColor::HexArgb)));
}

void CommunityPostCard::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    applyStyle(true);
}

void CommunityPostCard::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    applyStyle(false);
}

void CommunityPostCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card and released outside it does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
    QFrame::mouseReleaseEvent(event);
}
