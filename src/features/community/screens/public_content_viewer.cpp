#include "features/community/screens/public_content_viewer.h"

#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/material_scheme.h"
#include "core/utils/spawn.h"
#include "features/community/providers/public_content_provider.h"
#include "features/pages/models/page_rules.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

PublicContentViewer::PublicContentViewer(Registry& registry, QString token, bool isPage, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_token(std::move(token))
    , m_isPage(isPage)
    , m_holder(registry.read(isPage ? publicPageProvider(m_token) : publicNoteProvider(m_token)))
    , m_header(new QWidget(this))
    , m_title(new QLabel(m_header))
    , m_share(new QToolButton(m_header))
    , m_stack(new QStackedLayout)
    , m_loadingView(new QWidget(this))
    , m_errorView(new QWidget(this))
    , m_errorIcon(centredLabel(m_errorView))
    , m_errorHeading(centredLabel(m_errorView))
    , m_errorText(centredLabel(m_errorView))
    , m_contentView(new QWidget(this))
    , m_paper(new QFrame(m_contentView))
    , m_view(new SafeHtmlView(registry, m_paper))
    , m_empty(centredLabel(this)) {
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(16, 10, 16, 10);
    auto* back = new RoundBackButton(m_header);
    back->setAccessibleName(t().tooltipBack());
    back->setToolTip(t().tooltipBack());
    connect(back, &QAbstractButton::clicked, this, [this] { EditorSupport::navigateBack(this); });
    headerRow->addWidget(back);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerRow->addWidget(m_title, 1);
    m_share->setAutoRaise(true);
    m_share->setCursor(Qt::PointingHandCursor);
    connect(m_share, &QToolButton::clicked, this, &PublicContentViewer::share);
    headerRow->addWidget(m_share);
    column->addWidget(m_header);
    column->addLayout(m_stack, 1);

    fillWithBusyRing(m_loadingView);
    m_stack->addWidget(m_loadingView);

    centreInView(m_errorView, {m_errorIcon, m_errorHeading, m_errorText});
    m_stack->addWidget(m_errorView);

    auto* contentColumn = new QVBoxLayout(m_contentView);
    contentColumn->setContentsMargins(isPage ? 16 : 24, 16, isPage ? 16 : 24, 24);
    auto* paperColumn = new QVBoxLayout(m_paper);
    paperColumn->setContentsMargins(isPage ? 0 : 20, isPage ? 0 : 20, isPage ? 0 : 20, isPage ? 0 : 20);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    m_view->viewport()->setAutoFillBackground(false);
    paperColumn->addWidget(m_view);
    m_paper->setObjectName(QStringLiteral("paper"));
    if (!isPage) {
        auto* shadow = new QGraphicsDropShadowEffect(m_paper);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 70));
        m_paper->setGraphicsEffect(shadow);
    }
    contentColumn->addWidget(m_paper);
    m_stack->addWidget(m_contentView);
    m_stack->addWidget(m_empty);

    connect(m_holder, &HolderBase::changed, this, &PublicContentViewer::rebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this,
            &PublicContentViewer::rebuild);
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, &PublicContentViewer::rebuild);
    rebuild();
}

void PublicContentViewer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // Every opening loads again.
    QTimer::singleShot(0, this,
                       [this] { spawn(m_holder->load(), QStringLiteral("PublicContentViewer.load")); });
}

QString PublicContentViewer::titleText() const {
    return m_title->text();
}

QString PublicContentViewer::errorHeading() const {
    return m_errorHeading->text();
}

QString PublicContentViewer::errorText() const {
    return m_errorText->text();
}

void PublicContentViewer::rebuild() {
    const PublicContentState& state = m_holder->state();
    const ThemePalette palette = currentViewPalette(m_registry);
    const QColor background = palette.color(QStringLiteral("color-primary-700"), QColor(0x0F, 0x11, 0x17));
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    QColor dim = text;
    dim.setAlphaF(0.6f);

    const QString title = state.title && !state.title->isEmpty()
                              ? *state.title
                              : (m_isPage ? t().publicPage() : t().publicNote());
    m_title->setText(title);
    m_title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(text.name()));
    if (m_registry.read(titleBarProvider)->state() != title && isVisible())
        m_registry.read(titleBarProvider)->set(title);
    const bool hasHtml = state.html && !state.html->isEmpty();
    m_share->setVisible(hasHtml);
    m_share->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), text, 22, devicePixelRatioF())));
    m_share->setToolTip(t().copyLink());
    m_share->setAccessibleName(t().copyLink());

    if (state.isLoading) {
        m_shown = Shown::Loading;
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (state.error) {
        m_shown = Shown::Error;
        m_errorIcon->setPixmap(tintedIcon(QStringLiteral("icons/glyph/icon-error.svg"),
                                          QColor(0xE5, 0x39, 0x35), 48, devicePixelRatioF()));
        m_errorHeading->setText(m_isPage ? QStringLiteral("Error loading page")
                                         : QStringLiteral("Error loading note"));
        m_errorHeading->setStyleSheet(
            QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(text.name()));
        m_errorText->setText(*state.error);
        m_errorText->setStyleSheet(
            QStringLiteral("color: %1; font-size: 12px;").arg(dim.name(QColor::HexArgb)));
        m_stack->setCurrentWidget(m_errorView);
        return;
    }
    if (hasHtml) {
        m_shown = Shown::Content;
        if (!m_isPage) {
            const QColor paper =
                PublicContentRules::_parseColor(state.paperColor.value_or(QStringLiteral("#FFFFFF")));
            m_paper->setStyleSheet(QStringLiteral("QFrame#paper { background: %1; border-radius: 16px; }")
                                       .arg(paper.name(QColor::HexArgb)));
        }
        QColor ink = text;
        if (!m_isPage) {
            // The palette's text colour can vanish on the note's paper (light text on a white
            // card): the paper, as drawn over the page, then gets a colour that reads on it.
            const QColor paper =
                PublicContentRules::_parseColor(state.paperColor.value_or(QStringLiteral("#FFFFFF")));
            QColor opaqueText = text;
            opaqueText.setAlpha(255);
            QColor under = background;
            under.setAlpha(255);
            const QColor shown = composited(paper, under);
            if (contrastRatio(opaqueText, shown) < 4.5)
                ink = readableTextOn(shown);
        }
        const QString style = PublicContentRules::styleSheet(ink);
        if (*state.html + style != m_rendered) {
            m_rendered = *state.html + style;
            m_view->setStyledHtml(*state.html, style);
        }
        m_stack->setCurrentWidget(m_contentView);
        return;
    }
    m_shown = Shown::Empty;
    m_empty->setText(m_isPage ? QStringLiteral("This page has no content.")
                              : QStringLiteral("This note has no content."));
    m_empty->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    m_stack->setCurrentWidget(m_empty);
}

void PublicContentViewer::share() {
    ApiManager* api = m_registry.read(appManagersProvider)->apiManager();
    const QString link = PageRules::publicLink(api ? api->baseUrl() : QString(),
                                               m_isPage ? QStringLiteral("page") : QStringLiteral("note"),
                                               m_token, PageRules::publicWebOrigin());
    m_registry.read(clipboardProvider)->setText(link);
    SnackBar::show(this, t().linkCopied());
}
