/*
 * Supplies the building blocks of the settings pages: panels, labels, glyph icons, a top bar with
 * a back button, a scrolling page base and yes/no questions. A page built on TopBarPage takes its
 * colours with applyColors(), opens a fresh column with startContent(), fills it and puts it on
 * screen with showContent(), in that order. A palette change calls the page's rebuild() to go
 * through this again. A question is made in two steps, so that the caller can add widgets to its
 * column before askYesNo() appends the buttons and waits.
 */
#include "features/settings/widgets/settings_ui.h"

#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcorosignal.h>

RoundedPanel::RoundedPanel(QWidget* parent)
    : QWidget(parent) {
    // A press starts this timer and the release stops it. If it fires first, the flag it sets
    // tells the release that the press has already been used, so one press never runs both
    // callbacks.
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPressMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        if (m_onLongPress)
            m_onLongPress();
    });
}

void RoundedPanel::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor& color, qreal width) {
    m_border = color;
    m_borderWidth = width;
    update();
}

void RoundedPanel::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void RoundedPanel::setRaised(bool raised) {
    m_raised = raised;
    update();
}

void RoundedPanel::setOnTap(std::function<void()> onTap) {
    m_onTap = std::move(onTap);
    // An empty function takes the tap away again and restores the arrow. A long press alone does
    // not change the cursor.
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RoundedPanel::setOnLongPress(std::function<void()> onLongPress) {
    m_onLongPress = std::move(onLongPress);
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_raised) {
        // Makes room for the shadow inside the widget, where painting would otherwise be clipped.
        // A panel of 200 by 100 is drawn from (2, 1) to (198, 96), and its shadow, two pixels
        // lower, ends at 98.
        area.adjust(1, 0, -1, -3);
        QColor shadow(0, 0, 0, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawRoundedRect(area.translated(0, 2), m_radius, m_radius);
    }
    p.setBrush(m_fill);
    if (m_borderWidth > 0 && m_border.alpha() > 0)
        p.setPen(QPen(m_border, m_borderWidth));
    else
        p.setPen(Qt::NoPen);
    // A pen is centred on the outline, so half its width would fall outside the area. A border of
    // 2 moves the outline in by 1. The inset depends on the width alone and stays when the border
    // colour is fully transparent.
    const qreal inset = m_borderWidth / 2;
    p.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
}

void RoundedPanel::mousePressEvent(QMouseEvent* event) {
    // A panel with no callback leaves the event to QWidget, which ignores it, so that a parent can
    // still react to the click.
    if (event->button() != Qt::LeftButton || (!m_onTap && !m_onLongPress)) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Cleared at each press, or one long press would swallow the taps that follow it.
    m_longPressed = false;
    if (m_onLongPress)
        m_hold.start();
    event->accept();
}

void RoundedPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!m_onTap && !m_onLongPress)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_hold.stop();
    event->accept();
    // With no long-press callback the timer never starts, so holding the button for any length
    // still ends as a tap. With only a long-press callback, a short press is accepted and does
    // nothing.
    if (!m_longPressed && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// The name of the fill is written without its alpha, so a translucent colour gives an opaque
// button.
QString filledButtonStyle(const QColor& fill) {
    return QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                          " padding: 10px 22px; font-weight: 600; }"
                          "QPushButton:focus { border: 2px solid rgba(255, 255, 255, 0.7); }")
        .arg(fill.name());
}

PlainTextLabel* styledLabel(const QString& text, int pixelSize, int weight, const QColor& color,
                            QWidget* parent) {
    auto* label = new PlainTextLabel(text, parent);
    QFont font = label->font();
    // The size is in pixels, so it does not follow the screen's point scaling. The weight is on
    // Qt's scale, where 400 is normal and 600 is semi-bold.
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QWidget* label, const QColor& color) {
    // Works on a copy of the label's own palette, so the other roles stay as they are. Both text
    // roles are set, whichever of them the widget draws with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

RoundBackButton::RoundBackButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("backButton"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Back"));
    // The button is meant to float outside any layout, so nothing else would give it a size.
    resize(sizeHint());
}

void RoundBackButton::pinToStart(int inset, int top) {
    // The filter goes in with the first pin only; later calls just change the position. It is what
    // lets the button follow the parent's width.
    if (!m_pin && parentWidget())
        parentWidget()->installEventFilter(this);
    m_pin = QPoint(inset, top);
    place();
}

void RoundBackButton::place() {
    if (!m_pin || !parentWidget())
        return;
    // Reading right to left, the inset counts from the right edge: in a parent 400 wide, a button
    // 40 wide with an inset of 10 sits at x = 350 instead of 10.
    const int x =
        layoutDirection() == Qt::RightToLeft ? parentWidget()->width() - m_pin->x() - width() : m_pin->x();
    move(x, m_pin->y());
    // Siblings added after the button would otherwise cover it and take its clicks.
    raise();
}

void RoundBackButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The new direction changes both the side the button sits on and the way its arrow points,
    // hence the move and the repaint.
    if (event->type() == QEvent::LayoutDirectionChange) {
        place();
        update();
    }
}

bool RoundBackButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The parent's resize is only observed: it goes on to the parent as usual.
    return QAbstractButton::eventFilter(watched, event);
}

void RoundBackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 77));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // The arrow points towards the start of the reading direction.
    const qreal s = width() * 0.22 * (layoutDirection() == Qt::RightToLeft ? -1 : 1);
    // With a width of 40, s is 8.8: the shaft reaches 8.8 to each side of the centre, and the two
    // strokes of the head run from the tip to 1.76 before the centre, 7.04 above and below. A
    // negative s mirrors all three lines.
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() - s * 0.8));
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() + s * 0.8));
}

PageTopBar::PageTopBar(const QString& title, const QString& refreshTooltip, QWidget* parent)
    : QWidget(parent)
    , m_title(styledLabel(title, 20, 500, Qt::white, this))
    , m_refresh(new QToolButton(this)) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    // Room for the back button at the start; a spacing, unlike a margin, follows the reading
    // direction.
    row->setContentsMargins(12, 0, 12, 0);
    row->addSpacing(52);
    // The title takes all spare width, which keeps the refresh button at the far end.
    row->addWidget(m_title, 1);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setToolTip(refreshTooltip);
    m_refresh->setAutoRaise(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setText(QStringLiteral("\u27F3"));
    QFont font = m_refresh->font();
    font.setPixelSize(22);
    m_refresh->setFont(font);
    row->addWidget(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, &PageTopBar::refreshRequested);
}

void PageTopBar::setColors(const QColor& background, const QColor& text) {
    m_background = background;
    setLabelColor(m_title, text);
    // The colour is written with its alpha here, so a translucent text colour looks alike on the
    // title and the button.
    m_refresh->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
            .arg(text.name(QColor::HexArgb)));
    update();
}

void PageTopBar::setTitle(const QString& title) {
    m_title->setText(title);
}

QAbstractButton* PageTopBar::refreshButton() const {
    return m_refresh;
}

void PageTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

namespace {
QString glyphText(GlyphIcon::Glyph glyph) {
    using G = GlyphIcon::Glyph;
    // Some glyphs share a character, such as Devices and WebAsset or Mail and Chat, so the text
    // does not identify the glyph. With no default branch, a compiler can warn when a new glyph
    // has no case; at run time it would draw nothing.
    switch (glyph) {
    case G::Devices:
        return QStringLiteral("\u25A3");
    case G::Mail:
        return QStringLiteral("\u2709");
    case G::ContactSupport:
        return QStringLiteral("?");
    case G::Description:
        return QStringLiteral("\u2261");
    case G::Gavel:
        return QStringLiteral("\u2696");
    case G::PrivacyTip:
        return QStringLiteral("\u2139");
    case G::Cookie:
        return QStringLiteral("\u25D5");
    case G::Security:
        return QStringLiteral("\u26E8");
    case G::Accessible:
        return QStringLiteral("\u267F");
    case G::Person:
        return QStringLiteral("\u263A");
    case G::Notifications:
        return QStringLiteral("\u266A");
    case G::Tune:
        return QStringLiteral("\u2630");
    case G::WebAsset:
        return QStringLiteral("\u25A3");
    case G::Camera:
        return QStringLiteral("\u25C9");
    case G::MusicNote:
        return QStringLiteral("\u266B");
    case G::ChatBubble:
        return QStringLiteral("\u2710");
    case G::Code:
        return QStringLiteral("</>");
    case G::Chat:
        return QStringLiteral("\u2709");
    case G::Email:
        return QStringLiteral("@");
    case G::Chevron:
        return QStringLiteral("\u203A");
    case G::Error:
        return QStringLiteral("\u26A0");
    case G::Info:
        return QStringLiteral("\u2139");
    case G::Clock:
        return QStringLiteral("\u25F7");
    case G::Globe:
        return QStringLiteral("\u2295");
    case G::Delete:
        return QStringLiteral("\u2716");
    case G::Refresh:
        return QStringLiteral("\u27F3");
    case G::Add:
        return QStringLiteral("+");
    case G::Download:
        return QStringLiteral("\u2B07");
    case G::Logout:
        return QStringLiteral("\u21E5");
    case G::Android:
        return QStringLiteral("\u25C8");
    case G::Apple:
        return QStringLiteral("\u25CF");
    case G::Computer:
        return QStringLiteral("\u25AD");
    case G::Window:
        return QStringLiteral("\u229E");
    case G::Terminal:
        return QStringLiteral(">_");
    case G::Star:
        return QStringLiteral("\u2605");
    case G::Save:
        return QStringLiteral("\u2714");
    case G::ArrowBack:
        return QStringLiteral("\u2190");
    }
    return QString();
}
} // namespace

GlyphIcon::GlyphIcon(Glyph glyph, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_color(color)
    , m_size(size) {
    setFixedSize(size, size);
}

void GlyphIcon::setColor(const QColor& color) {
    m_color = color;
    update();
}

void GlyphIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = p.font();
    const QString text = glyphText(m_glyph);
    // Texts such as "</>" get a smaller, bold font to fit the square: an icon of 24 uses 10 pixels
    // for them and 19 for a single character. The length counts UTF-16 units, so a character
    // outside the basic plane would be treated as a longer text.
    font.setPixelSize(text.size() > 1 ? m_size * 9 / 20 : m_size * 4 / 5);
    font.setBold(text.size() > 1);
    p.setFont(font);
    p.setPen(m_color);
    p.drawText(rect(), Qt::AlignCenter, text);
}

TopBarPage::TopBarPage(Registry& registry, const QString& title, const QString& refreshTooltip,
                       QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_bar(new PageTopBar(title, refreshTooltip, this))
    , m_scroll(new QScrollArea(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_scroll, 1);
    // The button is a child of the page but not of its column, so it lies over the bar, in the
    // room the bar leaves at its start.
    auto* back = new RoundBackButton(this);
    back->pinToStart(10, 8);
    m_back = back;
    connect(back, &QAbstractButton::clicked, this, [this] {
        // A page shown outside a navigator has nowhere to go back to, and the click does nothing.
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });
    // Only changes call rebuild(), which is virtual and cannot reach the derived page from this
    // constructor. The derived page has to see to its first content itself.
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, [this] { rebuild(); });
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, [this] { rebuild(); });
}

TopBarPage::Colors TopBarPage::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    Colors colors;
    colors.background = palette.color(QStringLiteral("color-primary-700"), QColor(0xFF4A148C));
    colors.text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    colors.faint = colors.text;
    colors.faint.setAlphaF(0.7f);
    colors.accent = palette.color(QStringLiteral("color-primary-500"), QColor(0xFF7B1FA2));
    QPalette own = this->palette();
    own.setColor(QPalette::Window, colors.background);
    setPalette(own);
    m_bar->setColors(colors.background, colors.text);
    // Kept for addFailure(), which takes its text and button colours from here. Content started
    // before this call would also copy the page's old palette.
    m_colors = colors;
    return colors;
}

QVBoxLayout* TopBarPage::startContent(const QString& objectName, int margin) {
    // Drops content that was started but never shown. Content already on screen is not touched,
    // because showContent() clears this pointer when it hands the widget over.
    delete m_content;
    m_content = new QWidget;
    m_content->setObjectName(objectName);
    m_content->setAutoFillBackground(true);
    m_content->setPalette(palette());
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    return column;
}

void TopBarPage::showContent() {
    if (!m_content)
        return;
    // Read before the swap, since setWidget() deletes the old content and the position would be
    // lost. The scroll bar limits the restored value to its new range, so shorter content simply
    // ends up at its bottom.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    m_scroll->setWidget(m_content);
    // The scroll area owns the content from here on. Clearing the pointer keeps the next
    // startContent() from deleting what is on screen and makes a second call harmless.
    m_content = nullptr;
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_back->raise();
}

void TopBarPage::addFailure(QVBoxLayout* column, const QString& heading, const QString& message,
                            const QString& messageName, std::function<void()> retry) {
    // The column must already belong to a widget, as one from startContent() does; that widget
    // becomes the parent of everything added here.
    QWidget* content = column->parentWidget();
    // Together with the stretch of 2 at the end, this puts the message above the middle: of 300
    // spare pixels, 100 go above it and 200 below.
    column->addStretch(1);
    column->addWidget(new GlyphIcon(GlyphIcon::Glyph::Error, QColor(0xFFF44336), 56, content), 0,
                      Qt::AlignHCenter);
    auto* title = styledLabel(heading, 18, 600, m_colors.text, content);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = styledLabel(message, 14, 400, m_colors.faint, content);
    text->setObjectName(messageName);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* button = new QPushButton(t().retry(), content);
    button->setObjectName(QStringLiteral("retryButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filledButtonStyle(m_colors.accent));
    connect(button, &QPushButton::clicked, this, std::move(retry));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
}

QuestionDialog makeQuestion(QWidget* parent, const QString& objectName, const QString& title,
                            const QString& message) {
    // The dialog belongs to the window, and the view that asks only ends it: a view that goes
    // while its question is open (the router rebuilt, say) leaves an answer of "no" behind
    // instead of a question nobody waits for.
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    // Queued, so the rejection runs from the event loop after the asking view has finished its
    // destruction, and is dropped if the dialog has gone by then.
    if (parent)
        QObject::connect(parent, &QObject::destroyed, dialog, &QDialog::reject, Qt::QueuedConnection);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* text = new PlainTextLabel(message, dialog);
    text->setWordWrap(true);
    // Wrapped text can shrink to a very narrow column; this keeps short questions in a sensible
    // shape.
    text->setMinimumWidth(320);
    column->addWidget(text);
    // No buttons yet: the caller may still add to the column, and askYesNo() puts its buttons
    // below whatever is there.
    return {dialog, column};
}

QCoro::Task<bool> askYesNo(QDialog* dialog, QBoxLayout* column, const DialogChoice& cancel,
                           const DialogChoice& confirm) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(cancel.text, QDialogButtonBox::RejectRole)->setObjectName(cancel.objectName);
    QPushButton* confirming = buttons->addButton(confirm.text, QDialogButtonBox::AcceptRole);
    confirming->setObjectName(confirm.objectName);
    if (!confirm.styleSheet.isEmpty())
        confirming->setStyleSheet(confirm.styleSheet);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Returns at once and blocks only the parent window, unlike exec(), which would run a nested
    // event loop. The coroutine waits for the answer instead.
    dialog->open();
    // The dialog goes only after its answer arrived: the answer is delivered through the
    // dialog's own event queue.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The dialog is used up by one question, so the caller must not touch it or its column after
    // awaiting the answer.
    dialog->deleteLater();
    // Escape or closing the window also finishes the dialog as rejected, so only the confirming
    // button gives true.
    co_return result == QDialog::Accepted;
}
