/*
 * Draws and drives the parts that settings pages are made of: tappable panels, labels, a back
 * button, a top bar, one-colour icons, a scrolling page and yes/no dialogs. A page built on
 * TopBarPage fills itself in a fixed order: applyColors() sets the palette, startContent() copies
 * it into a new content widget, and showContent() puts that widget into the scroll area. A palette
 * change runs the page's rebuild() again. Dialogs take two steps, makeQuestion() for the message
 * and askYesNo() for the buttons and the awaited answer.
 */
#include "shared/widgets/settings_ui.h"

#include "core/providers/theme_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/dialog_answer.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/tab_chain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

RoundedPanel::RoundedPanel(QWidget* parent)
    : QWidget(parent) {
    _hold.setSingleShot(true);
    _hold.setInterval(longPressMs);
    connect(&_hold, &QTimer::timeout, this, [this] {
        // Set before the action runs, so that letting go of the button after the hold is not taken
        // for a tap as well.
        _longPressed = true;
        // The action may have been taken away while the button was held down.
        if (_onLongPress)
            _onLongPress();
    });
}

void RoundedPanel::setFill(const QColor& fill) {
    _fill = fill;
    update();
}

void RoundedPanel::setBorder(const QColor& color, qreal width) {
    _border = color;
    _borderWidth = width;
    update();
}

void RoundedPanel::setRadius(qreal radius) {
    _radius = radius;
    update();
}

void RoundedPanel::setRaised(bool raised) {
    _raised = raised;
    update();
}

void RoundedPanel::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    // An empty function makes the panel plain again, and the arrow cursor shows it.
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateKeyboard();
}

void RoundedPanel::setOnLongPress(std::function<void()> onLongPress) {
    _onLongPress = std::move(onLongPress);
    updateKeyboard();
}

void RoundedPanel::updateKeyboard() {
    // With both actions gone, what an earlier call installed is left in place; its handlers then
    // find no action and do nothing.
    if (!_onTap && !_onLongPress)
        return;
    // Looked up again at each key, so later changes of the actions hold.
    KeyActivation::install(
        this,
        [this] {
            if (_onTap)
                _onTap();
        },
        _onLongPress ? std::function<void()>([this] {
            if (_onLongPress)
                _onLongPress();
        })
                     : std::function<void()>());
}

namespace {
// The shadow a raised panel casts under itself.
const QColor kShadow(0, 0, 0, 28);
} // namespace

QColor RoundedPanel::shownOver(const QColor& ground) const {
    // Worked from the bottom up, as paintEvent() draws: first the shadow onto the ground, then the
    // fill onto the result. The shadow's share is 28/255, about 0.11.
    const QColor under = _raised ? blendColors(kShadow, ground, kShadow.alphaF()) : ground;
    return blendColors(_fill, under, _fill.alphaF());
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept free all round, so the smoothed edges are not cut off at the widget's
    // border.
    QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_raised) {
        // Makes room for the shadow inside the widget. A 100 by 50 panel is drawn from y 1 to 46
        // and its shadow from 3 to 48, so two pixels of shadow show below it.
        area.adjust(1, 0, -1, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(kShadow);
        p.drawRoundedRect(area.translated(0, 2), _radius, _radius);
    }
    p.setBrush(_fill);
    if (_borderWidth > 0 && _border.alpha() > 0)
        p.setPen(QPen(_border, _borderWidth));
    else
        p.setPen(Qt::NoPen);
    // A pen draws half its width to either side of the path. Moving the path in by that half keeps
    // the outline inside the area: a border of 2 moves it by 1.
    const qreal inset = _borderWidth / 2;
    p.drawRoundedRect(area.adjusted(inset, inset, -inset, -inset), _radius, _radius);
}

void RoundedPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!_onTap && !_onLongPress)) {
        // The base class ignores the press, so a panel without actions lets it through to its
        // parent.
        QWidget::mousePressEvent(event);
        return;
    }
    // Cleared at each press, or the first tap after a long press would be swallowed.
    _longPressed = false;
    if (_onLongPress)
        _hold.start();
    event->accept();
}

void RoundedPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || (!_onTap && !_onLongPress)) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release before the 500 ms are over ends the hold, so the long press cannot fire after the
    // button is up.
    _hold.stop();
    event->accept();
    // A tap counts on release and inside the panel: dragging off before letting go cancels it, and
    // a hold already reported does not tap too.
    if (!_longPressed && rect().contains(event->position().toPoint()) && _onTap)
        _onTap();
}

void RoundedPanel::contextMenuEvent(QContextMenuEvent* event) {
    // The keyboard's menu key reaches the long press through the key handling already.
    if (!_onLongPress || event->reason() != QContextMenuEvent::Mouse) {
        QWidget::contextMenuEvent(event);
        return;
    }
    // A left-button hold may be running as the right click comes; stopping it keeps the long press
    // from being reported twice.
    _hold.stop();
    event->accept();
    _onLongPress();
}

// The text colour is chosen by textOnTint() from the fill and also draws the focus ring.
// QColor::name() leaves the opacity out, so a translucent fill comes out opaque.
QString filledButtonStyle(const QColor& fill) {
    return QStringLiteral("QPushButton { color: %2; background: %1; border: none; border-radius: 10px;"
                          " padding: 10px 22px; font-weight: 600; }"
                          "QPushButton:focus { border: 2px solid %2; }")
        .arg(fill.name(), textOnTint(fill).name());
}

PlainTextLabel* styledLabel(const QString& text, int pixelSize, int weight, const QColor& color,
                            QWidget* parent) {
    auto* label = new PlainTextLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    // Weights are on Qt's scale of 1 to 1000, where 400 is normal, 500 medium and 600 demi-bold.
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QWidget* label, const QColor& color) {
    // Starts from the widget's present palette, so the other roles keep their colours. Both text
    // roles are set because a QLabel draws with WindowText while other widgets may use Text.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

RoundBackButton::RoundBackButton(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("backButton"));
    setCursor(Qt::PointingHandCursor);
    bindRetranslate(this, [this] { setToolTip(t().tooltipBack()); });
    // Escape does what this button does.
    setProperty(RootNavigator::kBackActionProperty, true);
    // A pinned button lies outside any layout, so nothing else would give it its 40 by 40 size,
    // and place() needs its width.
    resize(sizeHint());
}

void RoundBackButton::pinToStart(int inset, int top) {
    // The first call installs the filter that follows the parent's size, so the button needs its
    // parent by then. Later calls just move the pin.
    if (!_pin && parentWidget())
        parentWidget()->installEventFilter(this);
    _pin = QPoint(inset, top);
    place();
}

void RoundBackButton::place() {
    if (!_pin || !parentWidget())
        return;
    const int x =
        layoutDirection() == Qt::RightToLeft ? parentWidget()->width() - _pin->x() - width() : _pin->x();
    // In a parent 400 wide with an inset of 10, x is 10 when reading from the left and 400 - 10 -
    // 40 = 350 when reading from the right.
    move(x, _pin->y());
    // Siblings made after the button would otherwise lie over it.
    raise();
}

void RoundBackButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // The reading direction decides both the corner and the way the arrow points, so the button is
    // moved and repainted.
    if (event->type() == QEvent::LayoutDirectionChange) {
        place();
        update();
    }
}

bool RoundBackButton::eventFilter(QObject* watched, QEvent* event) {
    // From right to left the position depends on the parent's width, so it is worked out again at
    // each resize. The event is not consumed, and the parent still handles it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QAbstractButton::eventFilter(watched, event);
}

void RoundBackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor disc(0, 0, 0, 77);
    p.setBrush(disc);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // White on the shaded disc over a dark page, black over a light one.
    const QColor shown = blendColors(disc, palette().color(QPalette::Window), disc.alphaF());
    QPen pen(textOnTint(shown), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF c = QRectF(rect()).center();
    // The arrow points towards the start of the reading direction.
    const qreal s = width() * 0.22 * (layoutDirection() == Qt::RightToLeft ? -1 : 1);
    // At 40 pixels wide, s is 8.8: the shaft runs 8.8 to either side of the centre, and the two
    // head strokes end 1.76 before the centre, 7.04 above and below it. A negative s turns the
    // arrow round; the head strokes merely swap places.
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() + s, c.y()));
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() - s * 0.8));
    p.drawLine(QPointF(c.x() - s, c.y()), QPointF(c.x() - s * 0.2, c.y() + s * 0.8));
}

PageTopBar::PageTopBar(const QString& title, const QString& refreshTooltip, QWidget* parent)
    : QWidget(parent)
    , _title(styledLabel(title, 20, 500, Qt::white, this))
    , _refresh(new QToolButton(this)) {
    // Fits the back button TopBarPage pins 8 from the top: 8 + 40 + 8 = 56 leaves it centred in
    // the bar.
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    // Room for the back button at the start; a spacing, unlike a margin, follows the reading
    // direction.
    row->setContentsMargins(12, 0, 12, 0);
    // With the margin of 12 the title starts at 64 or later, clear of the back button, which ends
    // at 10 + 40 = 50.
    row->addSpacing(52);
    row->addWidget(_title, 1);
    _refresh->setObjectName(QStringLiteral("refreshButton"));
    _refresh->setToolTip(refreshTooltip);
    _refresh->setAutoRaise(true);
    _refresh->setCursor(Qt::PointingHandCursor);
    _refresh->setIconSize(QSize(22, 22));
    // A first icon in white, replaced when setColors() is called.
    _refresh->setIcon(GlyphIcon::pixmap(GlyphIcon::Glyph::Refresh, Qt::white, 22, devicePixelRatioF()));
    row->addWidget(_refresh);
    connect(_refresh, &QToolButton::clicked, this, &PageTopBar::refreshRequested);
}

void PageTopBar::setColors(const QColor& background, const QColor& text) {
    _background = background;
    setLabelColor(_title, readableOn(background, text));
    // HexArgb keeps the colour's opacity, which the plain name would drop.
    _refresh->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
            .arg(readableOn(background, text).name(QColor::HexArgb)));
    // The icon is a finished picture that does not follow the style sheet, so a new colour means
    // drawing it again.
    _refresh->setIcon(GlyphIcon::pixmap(GlyphIcon::Glyph::Refresh, readableOn(background, text, 3.0), 22,
                                        devicePixelRatioF()));
    update();
}

void PageTopBar::setTitle(const QString& title) {
    _title->setText(title);
}

QString PageTopBar::title() const {
    return _title->text();
}

QAbstractButton* PageTopBar::refreshButton() const {
    return _refresh;
}

void PageTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), _background);
}

QString GlyphIcon::assetFor(Glyph glyph) {
    using G = GlyphIcon::Glyph;
    // There is no default case, so a compiler that checks switches can point out a glyph added to
    // the enum but not here.
    switch (glyph) {
    case G::Devices:
        return QStringLiteral("assets/icons/glyph/icon-devices.svg");
    case G::Mail:
        return QStringLiteral("assets/icons/glyph/icon-mail.svg");
    case G::ContactSupport:
        return QStringLiteral("assets/icons/glyph/icon-contact-support.svg");
    case G::Description:
        return QStringLiteral("assets/icons/glyph/icon-description.svg");
    case G::Gavel:
        return QStringLiteral("assets/icons/glyph/icon-gavel.svg");
    case G::PrivacyTip:
        return QStringLiteral("assets/icons/glyph/icon-privacy-tip.svg");
    case G::Cookie:
        return QStringLiteral("assets/icons/glyph/icon-cookie.svg");
    case G::Security:
        return QStringLiteral("assets/icons/glyph/icon-security.svg");
    case G::Accessible:
        return QStringLiteral("assets/icons/glyph/icon-accessible.svg");
    case G::Person:
        return QStringLiteral("assets/icons/glyph/icon-person.svg");
    case G::Notifications:
        return QStringLiteral("assets/icons/glyph/icon-notifications.svg");
    case G::Tune:
        return QStringLiteral("assets/icons/glyph/icon-tune.svg");
    case G::WebAsset:
        return QStringLiteral("assets/icons/glyph/icon-web-asset.svg");
    case G::Camera:
        return QStringLiteral("assets/icons/glyph/icon-camera.svg");
    case G::MusicNote:
        return QStringLiteral("assets/icons/glyph/icon-music-note.svg");
    case G::ChatBubble:
        return QStringLiteral("assets/icons/glyph/icon-chat-bubble.svg");
    case G::Code:
        return QStringLiteral("assets/icons/glyph/icon-code.svg");
    case G::Chat:
        return QStringLiteral("assets/icons/glyph/icon-chat.svg");
    case G::Email:
        return QStringLiteral("assets/icons/glyph/icon-email.svg");
    case G::Chevron:
        return QStringLiteral("assets/icons/glyph/icon-chevron.svg");
    case G::Error:
        return QStringLiteral("assets/icons/glyph/icon-error.svg");
    case G::Info:
        return QStringLiteral("assets/icons/glyph/icon-info.svg");
    case G::Clock:
        return QStringLiteral("assets/icons/glyph/icon-clock.svg");
    case G::Globe:
        return QStringLiteral("assets/icons/glyph/icon-globe.svg");
    case G::Delete:
        return QStringLiteral("assets/icons/glyph/icon-delete.svg");
    case G::Refresh:
        return QStringLiteral("assets/icons/glyph/icon-refresh.svg");
    case G::Add:
        return QStringLiteral("assets/icons/glyph/icon-add.svg");
    case G::Download:
        return QStringLiteral("assets/icons/glyph/icon-download.svg");
    case G::Logout:
        return QStringLiteral("assets/icons/glyph/icon-logout.svg");
    case G::Android:
        return QStringLiteral("assets/icons/glyph/icon-android.svg");
    case G::Apple:
        return QStringLiteral("assets/icons/glyph/icon-apple.svg");
    case G::Computer:
        return QStringLiteral("assets/icons/glyph/icon-computer.svg");
    case G::Window:
        return QStringLiteral("assets/icons/glyph/icon-window.svg");
    case G::Terminal:
        return QStringLiteral("assets/icons/glyph/icon-terminal.svg");
    case G::Star:
        return QStringLiteral("assets/icons/glyph/icon-star.svg");
    case G::Save:
        return QStringLiteral("assets/icons/glyph/icon-save.svg");
    case G::ArrowBack:
        return QStringLiteral("assets/icons/glyph/icon-arrow-back.svg");
    }
    // Reached by a value outside the enum; the empty path then leads to no icon.
    return QString();
}

QList<GlyphIcon::Glyph> GlyphIcon::allGlyphs() {
    QList<Glyph> all;
    // Counts on the enum running from 0 without gaps and on ArrowBack being last. A glyph added
    // after ArrowBack would be left out.
    for (int g = 0; g <= int(Glyph::ArrowBack); ++g)
        all << Glyph(g);
    return all;
}

GlyphIcon::GlyphIcon(Glyph glyph, const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , _glyph(glyph)
    , _color(color)
    , _size(size)
    , _renderer(new QSvgRenderer(this)) {
    setFixedSize(size, size);
    load();
}

void GlyphIcon::setColor(const QColor& color) {
    _color = color;
    // The colour is written into the SVG text itself, so a new one needs the icon read again, not
    // just repainted.
    load();
    update();
}

void GlyphIcon::load() {
    // The shipped icon draws in "currentColor"; the glyph's colour (opaque) takes its place and
    // its opacity is applied when painting.
    const QString asset = assetFor(_glyph).mid(int(qstrlen("assets/")));
    // The loader gets the path without its "assets/" prefix: "icons/glyph/icon-mail.svg" for Mail.
    QByteArray svg = AssetLoader::forDrawing().load(asset);
    // For a half-transparent red, "#ff0000" goes into the SVG and the opacity of about 0.5 is left
    // to the painter. This must come before the renderer loads the data.
    svg.replace("currentColor", _color.name(QColor::HexRgb).toLatin1());
    _renderer->load(svg);
}

QPixmap GlyphIcon::pixmap(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // A widget that is never shown, made for its loaded renderer. Being a widget, it has to be
    // created on the GUI thread.
    GlyphIcon icon(glyph, color, size);
    // The picture is sized in device pixels: 22 at a ratio of 2 gives 44 by 44. Once the ratio is
    // set on it, the painter below still works in 0 to 22.
    QPixmap picture(QSize(size, size) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined. If the icon cannot be read, this leaves an empty
    // picture of the right size.
    picture.fill(Qt::transparent);
    if (icon.isLoaded()) {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(color.alphaF());
        // Drawn as the asset has it: the mirroring for right-to-left languages is done in
        // paintEvent(), not here.
        icon._renderer->render(&p, QRectF(0, 0, size, size));
    }
    return picture;
}

bool GlyphIcon::isLoaded() const {
    return _renderer->isValid();
}

void GlyphIcon::paintEvent(QPaintEvent*) {
    if (!_renderer->isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(_color.alphaF());
    // Arrows and chevrons point along the reading direction.
    const bool mirrored =
        layoutDirection() == Qt::RightToLeft && (_glyph == Glyph::Chevron || _glyph == Glyph::ArrowBack);
    if (mirrored) {
        // Flipping alone would put the icon left of the widget. Moved by the width first, x lands
        // at width - x, so 0 becomes the right edge.
        p.translate(width(), 0);
        p.scale(-1, 1);
    }
    const QRectF box((width() - _size) / 2.0, (height() - _size) / 2.0, _size, _size);
    _renderer->render(&p, box);
}

TopBarPage::TopBarPage(Registry& registry, const QString& title, const QString& refreshTooltip,
                       QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _bar(new PageTopBar(title, refreshTooltip, this))
    , _scroll(new QScrollArea(this)) {
    // Fills the page with its palette's Window colour, the one applyColors() sets.
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_bar);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(_scroll, 1);
    // Made after the bar and the scroll area and kept out of the column, so it lies over them and
    // takes no room.
    auto* back = new RoundBackButton(this);
    back->pinToStart(10, 8);
    _back = back;
    connect(back, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, when the page sits in its final place; without a navigator the
        // click does nothing.
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });
    // These connections are all the constructor does about content. rebuild() is pure virtual here
    // and cannot be called yet, so the subclass runs the first build itself.
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, [this] { rebuild(); });
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, [this] { rebuild(); });
}

TopBarPage::Colors TopBarPage::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    Colors colors;
    colors.background = palette.color(QStringLiteral("color-primary-700"), QColor(0xFF4A148C));
    // The page's texts as they read on it.
    colors.text =
        readableOn(colors.background, palette.color(QStringLiteral("color-text-primary"), Qt::white));
    // Fading the text to 0.7 lowers its contrast, so the result is checked against the background
    // once more.
    colors.faint = readableOn(colors.background, withOpacity(colors.text, 0.7));
    colors.accent = palette.color(QStringLiteral("color-primary-500"), QColor(0xFF7B1FA2));
    // Content widgets copy this palette in startContent(), so the colours have to be applied
    // before the content is started.
    QPalette own = this->palette();
    own.setColor(QPalette::Window, colors.background);
    setPalette(own);
    _bar->setColors(colors.background, colors.text);
    // Kept for addFailure(), which takes its colours from here.
    _colors = colors;
    return colors;
}

QVBoxLayout* TopBarPage::startContent(const QString& objectName, int margin) {
    // Drops content that was started but never shown. After showContent() the pointer is null and
    // this does nothing.
    delete _content;
    _content = new QWidget;
    _content->setObjectName(objectName);
    _content->setAutoFillBackground(true);
    // The content has no parent yet and so inherits nothing from the page; its palette is handed
    // over by hand.
    _content->setPalette(palette());
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    return column;
}

void TopBarPage::showContent() {
    if (!_content)
        return;
    // Read before the swap, as replacing the widget changes the scroll bar's range and may move
    // it.
    const int scrolled = _scroll->verticalScrollBar()->value();
    _scroll->setWidget(_content);
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    _scroll->setAccessibleName(_bar->title());
    // Tab goes from the back button on through the content, built after the rest of the page.
    chainTabOrder(_back, {_content});
    // The scroll area owns the widget now and deletes it when the next one is set. Keeping the
    // pointer would make startContent() delete it as well.
    _content = nullptr;
    // The bar limits the value to its range: a position of 600 in content that now scrolls only to
    // 400 ends at 400.
    _scroll->verticalScrollBar()->setValue(scrolled);
    _back->raise();
}

void TopBarPage::addFailure(QVBoxLayout* column, const QString& heading, const QString& message,
                            const QString& messageName, std::function<void()> retry) {
    // The column must already belong to a widget, as one from startContent() does; that widget
    // becomes the parent of the whole block.
    QWidget* content = column->parentWidget();
    // One part of the free height goes above the block and two below it: of 300 spare pixels, 100
    // above and 200 below, a little over the middle.
    column->addStretch(1);
    column->addWidget(new GlyphIcon(GlyphIcon::Glyph::Error,
                                    readableOn(_colors.background, QColor(0xFFF44336), 3.0), 56, content),
                      0, Qt::AlignHCenter);
    auto* title = styledLabel(heading, 18, 600, _colors.text, content);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* text = styledLabel(message, 14, 400, _colors.faint, content);
    text->setObjectName(messageName);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* button = new QPushButton(t().retry(), content);
    button->setObjectName(QStringLiteral("retryButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(filledButtonStyle(_colors.accent));
    // Tied to the page, so the retry action is not called once the page is gone.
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
    // Queued, so the dialog is rejected from the event loop and not in the middle of the parent's
    // destruction. With the dialog as receiver, the connection ends if the dialog goes first.
    if (parent)
        QObject::connect(parent, &QObject::destroyed, dialog, &QDialog::reject, Qt::QueuedConnection);
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* text = new PlainTextLabel(message, dialog);
    text->setWordWrap(true);
    // A wrapping label could otherwise be squeezed into a narrow, tall column.
    text->setMinimumWidth(320);
    column->addWidget(text);
    return {dialog, column};
}

QCoro::Task<bool> askYesNo(QDialog* dialog, QBoxLayout* column, const DialogChoice& cancel,
                           const DialogChoice& confirm) {
    // The two choices come by reference and are read only before the wait below. Code after it
    // should not use them, as the caller's objects may be gone by then.
    auto* buttons = new QDialogButtonBox(dialog);
    // The role, not the order of adding, decides which signal a button sends and where the
    // platform's layout puts it.
    QPushButton* keeping = buttons->addButton(cancel.text, QDialogButtonBox::RejectRole);
    keeping->setObjectName(cancel.objectName);
    QPushButton* confirming = buttons->addButton(confirm.text, QDialogButtonBox::AcceptRole);
    confirming->setObjectName(confirm.objectName);
    // The confirming button's colour (a red "Delete") stays readable on the dialog's surface.
    if (!confirm.styleSheet.isEmpty())
        confirming->setStyleSheet(readableOnButtonFaces(confirm.styleSheet, dialog->palette()));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Enter, or Escape then Enter, never does what the question asks about.
    preferSafeChoice(keeping, {confirming});
    // The dialog goes only after its answer arrived.
    const AskedDialog asked(dialog);
    const int result = co_await asked.answer();
    // Only an accepted dialog means yes. Escape, closing the window and the rejection when the
    // asking view goes all come out as false.
    co_return result == QDialog::Accepted;
}
