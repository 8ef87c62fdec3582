/*
 * Shows one newsletter as a cover, a title, a date and an HTML body, with separate pages for
 * loading and for failure. The holder's changed signal leads to render(), which picks the page and
 * fills it; a palette change goes through applyColors(), which ends in render() too. The cover and
 * the pictures in the text arrive later from coroutines, which check that the screen still exists
 * and still shows what they were started for. The _shown* fields remember what is on display, so a
 * repeated render does not rebuild the body or load the same cover again.
 */
#include "features/newsletters/screens/newsletter_viewer_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/color_utils.h"
#include "core/utils/css_rgba.h"
#include "core/utils/spawn.h"
#include "features/newsletters/providers/cover_image_loader.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_parts.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

CoverView::CoverView(QWidget* parent)
    : QWidget(parent) {
    // The width follows the layout while the height stays at 200, with or without an image.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(200);
}

void CoverView::setImage(const QImage& image) {
    _image = image;
    update();
}

void CoverView::paintEvent(QPaintEvent*) {
    // With no image there is nothing to draw, and the divisions by its width and height below need
    // them above zero.
    if (_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled to fill the box, the overflow cut evenly on both sides.
    const QSizeF box = size();
    // The larger ratio makes the image cover the box on both axes. An 800x800 image in a 400x200
    // box gives max(0.5, 0.25) = 0.5, so 800x400 of the image is shown, starting at y = (800 -
    // 400) / 2 = 200.
    const qreal scale = std::max(box.width() / _image.width(), box.height() / _image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source((_image.width() - shown.width()) / 2, (_image.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    QPainterPath clip;
    clip.addRoundedRect(rect(), 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(rect()), _image, source);
}

// The holder is looked up with the member _newsletterId, because the parameter has been moved from
// by then; the member must stay declared before _holder. Widgets made here without a parent get
// one when they join a layout or the scroll area.
NewsletterViewerScreen::NewsletterViewerScreen(Registry& registry, QString newsletterId, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _newsletterId(std::move(newsletterId))
    , _holder(registry.read(viewNewsletterProvider(_newsletterId)))
    , _covers(registry.read(coverImageLoaderProvider))
    , _heading(NewsletterParts::heading(this))
    , _stack(new QStackedWidget(this))
    , _loading(NewsletterParts::loadingView(this))
    , _errorPage(NewsletterParts::errorView(QStringLiteral("Error loading newsletter"), &_retry, this))
    , _scroll(new QScrollArea(this))
    , _cover(new CoverView)
    , _title(new PlainTextLabel)
    , _date(new QLabel)
    , _bodyFrame(new QWidget)
    , _body(new SafeHtmlView(registry)) {
    setObjectName(QStringLiteral("NewsletterViewerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 16, 4);
    RoundBackButton* back = makePageBackButton(this, this);
    back->setObjectName(QStringLiteral("back"));
    bar->addWidget(back);
    _heading->setText(t().newsletter());
    bar->addWidget(_heading, 1);
    column->addLayout(bar);

    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 8, 16, 24);
    inner->setSpacing(10);
    // Hidden until loadCover() has an image, so a newsletter without a cover leaves no gap of 200
    // pixels.
    _cover->hide();
    inner->addWidget(_cover);
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPixelSize(22);
    _title->setFont(bold);
    _title->setWordWrap(true);
    _title->setObjectName(QStringLiteral("newsletterTitle"));
    inner->addWidget(_title);
    _date->setObjectName(QStringLiteral("newsletterDate"));
    inner->addWidget(_date);
    auto* frameColumn = new QVBoxLayout(_bodyFrame);
    frameColumn->setContentsMargins(12, 12, 12, 12);
    _bodyFrame->setObjectName(QStringLiteral("newsletterBodyFrame"));
    _body->setObjectName(QStringLiteral("newsletterBody"));
    // Pictures inside the text come through the cover's loader, under the same rules.
    _body->setKeepsRemoteImages(true);
    _body->setFrameShape(QFrame::NoFrame);
    // The body never scrolls by itself: fitBody() makes it as tall as its text, and the outer
    // _scroll moves the cover, title, date and text together.
    _body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    _body->viewport()->setAutoFillBackground(false);
    _body->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    // The text wraps anew when the width changes, and its height with it, so the body is fitted
    // again on each change of the document's size.
    connect(_body->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NewsletterViewerScreen::fitBody);
    frameColumn->addWidget(_body);
    inner->addWidget(_bodyFrame);
    inner->addStretch(1);
    _scroll->setWidget(content);
    // Lets the content follow the width of the viewport, which the wrapped title and body need.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    // QStackedWidget makes the first page added the current one, so the loading view stays up
    // until render() chooses another.
    _stack->addWidget(_loading);
    _stack->addWidget(_errorPage);
    _stack->addWidget(_scroll);
    column->addWidget(_stack, 1);
    // Only asks the holder for a refresh; the page shown changes when the holder's signal reaches
    // render().
    connect(_retry, &QPushButton::clicked, this, [this] {
        if (_holder)
            _holder->refresh();
    });
    connect(_holder, &HolderBase::changed, this, &NewsletterViewerScreen::render);
    connect(registry.read(currentPaletteTokensProvider), &HolderBase::changed, this,
            &NewsletterViewerScreen::applyColors);
    _retry->setText(t().retry());
    // Also calls render(), so a state the holder already has is shown without waiting for its next
    // signal.
    applyColors();
    // Runs once control is back in the event loop, and not at all if the screen is destroyed
    // first, since `this` is the timer's context.
    QTimer::singleShot(0, this, [this] { _registry.read(titleBarProvider)->set(t().newsletter()); });
}

// Both colours go in through a single arg() call. The "100%;" of the img rule is left alone
// because no digit follows its percent sign. When the blue needs no change, the link colour is
// written as "#2196F3".
QString NewsletterViewerScreen::styleSheetFor(const QColor& text, const QColor& ground) {
    // The links' blue where it reads on the page, else moved as far as it must.
    return QStringLiteral("body, p, li, div, h1, h2, h3, h4, h5, h6 { color: %1; font-family: sans-serif; }\n"
                          "a { color: %2; text-decoration: none; }\n"
                          "img { max-width: 100%; }\n")
        .arg(cssRgba(readableOn(ground, text)),
             readableOn(ground, QColor(0x21, 0x96, 0xF3)).name().toUpper());
}

QWidget* NewsletterViewerScreen::contentState() const {
    return _scroll;
}

// Compare the result with errorState() or contentState() to learn which page is up.
QWidget* NewsletterViewerScreen::shownState() const {
    return _stack->currentWidget();
}

// The order of the checks matters: loading wins over a value already held, and a failure wins over
// a value, so the content page appears only for a finished, successful load.
void NewsletterViewerScreen::render() {
    if (!_holder)
        return;
    const auto& state = _holder->state();
    if (state.loading) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    if (state.failed() || !state.value) {
        _stack->setCurrentWidget(_errorPage);
        return;
    }
    const NewsletterModel& n = *state.value;
    _title->setText(n.title);
    // The page and its text are read as the newsletter they show.
    _scroll->setAccessibleName(n.title);
    _body->setAccessibleName(t().newsletter());
    _date->setText(newsletterDayAndTime(n.publishedAt));
    const QString css = styleSheetFor(
        currentViewPalette(_registry).color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F)),
        palette().color(QPalette::Window));
    // Setting the HTML rebuilds the whole document, so it is done only for a new text or style
    // sheet. _shownHtml must be set before loadPictures(), which hands it to each load as the text
    // it belongs to, and the body must be filled before its remote images are asked for.
    if (n.htmlBody != _shownHtml || css != _shownCss) {
        _shownHtml = n.htmlBody;
        _shownCss = css;
        _body->setStyledHtml(n.htmlBody, css);
        fitBody();
        loadPictures();
    }
    // No cover becomes an empty address, which makes loadCover() take down the cover of an earlier
    // value.
    loadCover(n.coverImage.value_or(QString()));
    _stack->setCurrentWidget(_scroll);
}

// The old cover is removed at once, before the new one is there. An address that is already
// current returns early, so repeated renders start no second load.
void NewsletterViewerScreen::loadCover(const QString& address) {
    if (address == _shownCover)
        return;
    _shownCover = address;
    _cover->setImage(QImage());
    _cover->hide();
    if (address.isEmpty() || !_covers)
        return;
    // The lambda captures nothing on purpose: it is gone when this method returns, while its
    // parameters are kept in the coroutine's frame for as long as the load runs.
    auto run = [](QPointer<NewsletterViewerScreen> self, QPointer<CoverImageLoader> loader,
                  QString address) -> QCoro::Task<> {
        const std::optional<QImage> image = co_await loader->load(QUrl(address));
        // If the address went from A to B during the wait, the late image of A is dropped here and
        // B's own load fills the cover.
        if (!self || !image || self->_shownCover != address)
            co_return;
        self->_cover->setImage(*image);
        self->_cover->show();
    };
    spawn(run(QPointer<NewsletterViewerScreen>(this), _covers, address),
          QStringLiteral("NewsletterViewerScreen"));
}

// remoteImages() gives, for each picture, the name the body knows it by and the address to fetch
// it from. Pictures fetched before are set at once; the others each get their own coroutine and
// appear in whatever order they arrive.
void NewsletterViewerScreen::loadPictures() {
    const QHash<QUrl, QUrl>& pictures = _body->remoteImages();
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        if (const auto known = _pictures.constFind(it.value()); known != _pictures.constEnd()) {
            _body->setRemoteImage(it.key(), known.value());
            continue;
        }
        // Goes on rather than returning, since later entries may still be found in _pictures.
        if (!_covers)
            continue;
        auto run = [](QPointer<NewsletterViewerScreen> self, QPointer<CoverImageLoader> loader, QUrl name,
                      QUrl address, QString html) -> QCoro::Task<> {
            const std::optional<QImage> image = co_await loader->load(address);
            if (!self || !image)
                co_return;
            // Wider than the text, a picture is shown at the text's width.
            QImage picture = *image;
            // The height shrinks in proportion: 1440x900 becomes 720x450, while a picture 720 wide
            // or less keeps its size. The reduced copy is also the one kept in _pictures.
            if (picture.width() > kMaxPictureWidth)
                picture = picture.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);
            // Kept before the check below, so a picture that arrives after the text changed is
            // still there for a later body.
            self->_pictures.insert(address, picture);
            // Compares the HTML and not the style sheet, so a change of colours during the load
            // does not discard the picture.
            if (self->_shownHtml != html)
                co_return;
            self->_body->setRemoteImage(name, picture);
            self->fitBody();
        };
        spawn(run(QPointer<NewsletterViewerScreen>(this), _covers, it.key(), it.value(), _shownHtml),
              QStringLiteral("NewsletterViewerScreen.picture"));
    }
}

void NewsletterViewerScreen::fitBody() {
    const int height = int(std::ceil(_body->document()->size().height())) + 4;
    _body->setFixedHeight(std::max(40, height));
}

void NewsletterViewerScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    // `this->` is needed because the local `palette` hides the widget's own palette().
    const QColor page = this->palette().color(QPalette::Window);
    const QColor dimmed = readableOn(page, withOpacity(text, 0.6));
    QColor outline = text;
    outline.setAlphaF(0.15);
    _heading->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(readableOn(page, text).name(QColor::HexArgb)));
    _title->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(readableOn(page, text).name(QColor::HexArgb)));
    _date->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(dimmed.name(QColor::HexArgb)));
    // HexArgb keeps the alpha, which plain name() would drop: text #1C1B1F at 0.15 becomes
    // #261c1b1f. The id selector keeps the border off the widgets inside the frame.
    _bodyFrame->setStyleSheet(
        QStringLiteral("#newsletterBodyFrame { border: 1px solid %1; border-radius: 8px; }")
            .arg(outline.name(QColor::HexArgb)));
    // styleSheetFor() never returns an empty string, so clearing this makes the next render that
    // reaches the content set the body again, even if the screen is loading now.
    _shownCss.clear();
    render();
}

// The event still goes on to QWidget after the button has its new text.
void NewsletterViewerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && _retry)
        _retry->setText(t().retry());
    QWidget::changeEvent(event);
}
