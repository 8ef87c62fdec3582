#include "features/newsletters/screens/newsletter_viewer_screen.h"

#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/ui/root_navigator.h"
#include "core/utils/spawn.h"
#include "features/newsletters/providers/cover_image_loader.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_parts.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"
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
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(200);
}

void CoverView::setImage(const QImage& image) {
    m_image = image;
    update();
}

void CoverView::paintEvent(QPaintEvent*) {
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaled to fill the box, the overflow cut evenly on both sides.
    const QSizeF box = size();
    const qreal scale = std::max(box.width() / m_image.width(), box.height() / m_image.height());
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF source((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2,
                        shown.width(), shown.height());
    QPainterPath clip;
    clip.addRoundedRect(rect(), 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(rect()), m_image, source);
}

NewsletterViewerScreen::NewsletterViewerScreen(Registry& registry, QString newsletterId, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_newsletterId(std::move(newsletterId))
    , m_holder(registry.read(viewNewsletterProvider(m_newsletterId)))
    , m_covers(registry.read(coverImageLoaderProvider))
    , m_heading(NewsletterParts::heading(this))
    , m_stack(new QStackedWidget(this))
    , m_loading(NewsletterParts::loadingView(this))
    , m_errorPage(NewsletterParts::errorView(QStringLiteral("Error loading newsletter"), &m_retry, this))
    , m_scroll(new QScrollArea(this))
    , m_cover(new CoverView)
    , m_title(new PlainTextLabel)
    , m_date(new QLabel)
    , m_bodyFrame(new QWidget)
    , m_body(new SafeHtmlView(registry)) {
    setObjectName(QStringLiteral("NewsletterViewerScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 0, 16, 4);
    auto* back = new RoundBackButton(this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (RootNavigator* navigator = RootNavigator::of(this))
            navigator->pop();
    });
    bar->addWidget(back);
    m_heading->setText(QStringLiteral("Newsletter"));
    bar->addWidget(m_heading, 1);
    column->addLayout(bar);

    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(16, 8, 16, 24);
    inner->setSpacing(10);
    m_cover->hide();
    inner->addWidget(m_cover);
    QFont bold = m_title->font();
    bold.setBold(true);
    bold.setPixelSize(22);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    m_title->setObjectName(QStringLiteral("newsletterTitle"));
    inner->addWidget(m_title);
    m_date->setObjectName(QStringLiteral("newsletterDate"));
    inner->addWidget(m_date);
    auto* frameColumn = new QVBoxLayout(m_bodyFrame);
    frameColumn->setContentsMargins(12, 12, 12, 12);
    m_bodyFrame->setObjectName(QStringLiteral("newsletterBodyFrame"));
    m_body->setObjectName(QStringLiteral("newsletterBody"));
    // Pictures inside the text come through the cover's loader, under the same rules.
    m_body->setKeepsRemoteImages(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_body->viewport()->setAutoFillBackground(false);
    m_body->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    connect(m_body->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &NewsletterViewerScreen::fitBody);
    frameColumn->addWidget(m_body);
    inner->addWidget(m_bodyFrame);
    inner->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorPage);
    m_stack->addWidget(m_scroll);
    column->addWidget(m_stack, 1);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_holder)
            m_holder->refresh();
    });
    connect(m_holder, &HolderBase::changed, this, &NewsletterViewerScreen::render);
    connect(registry.read(currentPaletteTokensProvider), &HolderBase::changed, this,
            &NewsletterViewerScreen::applyColors);
    m_retry->setText(t().retry());
    applyColors();
    QTimer::singleShot(0, this, [this] { m_registry.read(titleBarProvider)->set(t().newsletter()); });
}

QString NewsletterViewerScreen::cssColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha() / 255.0, 0, 'f', 2);
}

QString NewsletterViewerScreen::styleSheetFor(const QColor& text) {
    return QStringLiteral("body, p, li, div, h1, h2, h3, h4, h5, h6 { color: %1; font-family: sans-serif; }\n"
                          "a { color: #2196F3; text-decoration: none; }\n"
                          "img { max-width: 100%; }\n")
        .arg(cssColor(text));
}

QWidget* NewsletterViewerScreen::contentState() const {
    return m_scroll;
}

QWidget* NewsletterViewerScreen::shownState() const {
    return m_stack->currentWidget();
}

void NewsletterViewerScreen::render() {
    if (!m_holder)
        return;
    const auto& state = m_holder->state();
    if (state.loading) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (state.failed() || !state.value) {
        m_stack->setCurrentWidget(m_errorPage);
        return;
    }
    const NewsletterModel& n = *state.value;
    m_title->setText(n.title);
    m_date->setText(newsletterDayAndTime(n.publishedAt));
    const QString css = styleSheetFor(
        currentViewPalette(m_registry).color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F)));
    if (n.htmlBody != m_shownHtml || css != m_shownCss) {
        m_shownHtml = n.htmlBody;
        m_shownCss = css;
        m_body->setStyledHtml(n.htmlBody, css);
        fitBody();
        loadPictures();
    }
    loadCover(n.coverImage.value_or(QString()));
    m_stack->setCurrentWidget(m_scroll);
}

void NewsletterViewerScreen::loadCover(const QString& address) {
    if (address == m_shownCover)
        return;
    m_shownCover = address;
    m_cover->setImage(QImage());
    m_cover->hide();
    if (address.isEmpty() || !m_covers)
        return;
    auto run = [](QPointer<NewsletterViewerScreen> self, QPointer<CoverImageLoader> loader,
                  QString address) -> QCoro::Task<> {
        const std::optional<QImage> image = co_await loader->load(QUrl(address));
        if (!self || !image || self->m_shownCover != address)
            co_return;
        self->m_cover->setImage(*image);
        self->m_cover->show();
    };
    spawn(run(QPointer<NewsletterViewerScreen>(this), m_covers, address),
          QStringLiteral("NewsletterViewerScreen"));
}

void NewsletterViewerScreen::loadPictures() {
    const QHash<QUrl, QUrl>& pictures = m_body->remoteImages();
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        if (const auto known = m_pictures.constFind(it.value()); known != m_pictures.constEnd()) {
            m_body->setRemoteImage(it.key(), known.value());
            continue;
        }
        if (!m_covers)
            continue;
        auto run = [](QPointer<NewsletterViewerScreen> self, QPointer<CoverImageLoader> loader, QUrl name,
                      QUrl address, QString html) -> QCoro::Task<> {
            const std::optional<QImage> image = co_await loader->load(address);
            if (!self || !image)
                co_return;
            // Wider than the text, a picture is shown at the text's width.
            QImage picture = *image;
            if (picture.width() > kMaxPictureWidth)
                picture = picture.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation);
            self->m_pictures.insert(address, picture);
            if (self->m_shownHtml != html)
                co_return;
            self->m_body->setRemoteImage(name, picture);
            self->fitBody();
        };
        spawn(run(QPointer<NewsletterViewerScreen>(this), m_covers, it.key(), it.value(), m_shownHtml),
              QStringLiteral("NewsletterViewerScreen.picture"));
    }
}

void NewsletterViewerScreen::fitBody() {
    const int height = int(std::ceil(m_body->document()->size().height())) + 4;
    m_body->setFixedHeight(std::max(40, height));
}

void NewsletterViewerScreen::applyColors() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), QColor(0x1C, 0x1B, 0x1F));
    QColor dimmed = text;
    dimmed.setAlphaF(0.6);
    QColor outline = text;
    outline.setAlphaF(0.15);
    m_heading->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(text.name(QColor::HexArgb)));
    m_title->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(text.name(QColor::HexArgb)));
    m_date->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(dimmed.name(QColor::HexArgb)));
    m_bodyFrame->setStyleSheet(
        QStringLiteral("#newsletterBodyFrame { border: 1px solid %1; border-radius: 8px; }")
            .arg(outline.name(QColor::HexArgb)));
    m_shownCss.clear();
    render();
}

void NewsletterViewerScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_retry)
        m_retry->setText(t().retry());
    QWidget::changeEvent(event);
}
