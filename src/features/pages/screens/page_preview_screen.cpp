#include "features/pages/screens/page_preview_screen.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/managers/app_managers.h"
#include "core/platform/clipboard.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/spawn.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/models/page_rules.h"
#include "features/pages/providers/pages_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>

PagePreviewScreen::PagePreviewScreen(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                                     std::optional<QString> html, QWidget* parent)
    : QWidget(parent)
    , m_registry(registry)
    , m_workspaceId(std::move(workspaceId))
    , m_pageId(std::move(pageId))
    , m_stack(new QStackedLayout)
    , m_loadingView(new QWidget(this))
    , m_messageView(new QWidget(this))
    , m_messageIcon(new QLabel(m_messageView))
    , m_message(centredLabel(m_messageView))
    , m_contentView(new QWidget(this))
    , m_view(new SafeHtmlView(registry, m_contentView))
    , m_header(new QWidget(this))
    , m_title(new QLabel(m_header))
    , m_share(new QToolButton(m_header)) {
    setObjectName(QStringLiteral("PagePreviewScreen"));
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
    m_title->setText(t().preview());
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    headerRow->addWidget(m_title, 1);
    m_share->setAutoRaise(true);
    m_share->setCursor(Qt::PointingHandCursor);
    m_share->setToolTip(t().shareLink());
    m_share->setAccessibleName(t().shareLink());
    connect(m_share, &QToolButton::clicked, this, &PagePreviewScreen::_sharePublicLink);
    headerRow->addWidget(m_share);
    column->addWidget(m_header);
    column->addLayout(m_stack, 1);

    fillWithBusyRing(m_loadingView);
    m_stack->addWidget(m_loadingView);

    m_messageIcon->setAlignment(Qt::AlignCenter);
    centreInView(m_messageView, {m_messageIcon, m_message});
    m_stack->addWidget(m_messageView);

    auto* contentColumn = new QVBoxLayout(m_contentView);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    m_view->setFrameShape(QFrame::NoFrame);
    // The page's own background (or the screen's) shows through the view.
    m_view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    m_view->viewport()->setAutoFillBackground(false);
    contentColumn->addWidget(m_view);
    m_stack->addWidget(m_contentView);

    const auto watch = [this](HolderBase* holder) {
        connect(holder, &HolderBase::changed, this, &PagePreviewScreen::rebuild);
    };
    watch(registry.read(workspaceListProvider));
    watch(registry.read(notesProvider));
    watch(registry.read(currentPaletteIdProvider));
    watch(registry.read(allPalettesProvider));

    // Start.
    if (html && !html->isEmpty()) {
        _html = html;
        _backgroundColor = PageRules::_extractBackgroundColor(*html);
    } else if (!m_pageId) {
        _notFound = true;
    } else {
        spawn(_loadPage(), QStringLiteral("PagePreviewScreen._loadPage"));
    }
    spawn(_countGoals(), QStringLiteral("PagePreviewScreen._countGoals"));
    // `{{active_goals}}` follows goals completed, added or deleted while the preview is open.
    connect(m_registry.read(databaseProvider), &AppDatabase::tablesChanged, this, [this](TableMask tables) {
        if (tables & (tableBit(TableId::Goals) | tableBit(TableId::GoalBooks)))
            spawn(_countGoals(), QStringLiteral("PagePreviewScreen._countGoals"));
    });
    rebuild();
}

PagePreviewScreen::~PagePreviewScreen() = default;

QCoro::Task<> PagePreviewScreen::_loadPage() {
    QPointer<PagePreviewScreen> self(this);
    _isLoading = true;
    rebuild();
    PagesNotifier* pages = m_registry.read(pagesProvider);
    std::optional<PageModel> page = pages->findLoaded(m_workspaceId, *m_pageId);
    bool failed = false;
    // A page of a workspace whose pages were not loaded yet is read from the store.
    if (!page) {
        try {
            page = co_await pages->findPage(m_workspaceId, *m_pageId);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
    }
    _page = failed ? std::nullopt : page;
    _html = _page ? std::optional<QString>(_page->htmlContent) : std::nullopt;
    _notFound = !_page;
    _isLoading = false;
    if (_html)
        _backgroundColor = PageRules::_extractBackgroundColor(*_html);
    rebuild();
    Q_EMIT loaded();
}

QCoro::Task<> PagePreviewScreen::_countGoals() {
    QPointer<PagePreviewScreen> self(this);
    int count = 0;
    try {
        count = co_await m_registry.read(pagesProvider)->countActiveGoals(m_workspaceId);
    } catch (...) {
        // The count shown stays as it was.
        SpawnErrors::report(QStringLiteral("PagePreviewScreen.countGoals"), currentExceptionText());
        co_return;
    }
    if (!self)
        co_return;
    if (count != m_activeGoals) {
        m_activeGoals = count;
        rebuild();
    }
}

void PagePreviewScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_titleSet)
        return;
    m_titleSet = true;
    QTimer::singleShot(0, this, [this] { m_registry.read(titleBarProvider)->set(t().preview()); });
}

void PagePreviewScreen::rebuild() {
    const ThemePalette palette = currentViewPalette(m_registry);
    const ColorScheme& scheme = m_registry.read(themeDataProvider)->state().colorScheme;
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor bar = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor screen = palette.color(QStringLiteral("color-primary-700"), scheme.surface);
    QPalette pal = this->palette();
    pal.setColor(QPalette::Window, _backgroundColor.value_or(screen));
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    m_header->setAutoFillBackground(true);
    QPalette headerPalette = m_header->palette();
    headerPalette.setColor(QPalette::Window, bar);
    headerPalette.setColor(QPalette::WindowText, text);
    m_header->setPalette(headerPalette);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(text.name()));
    m_share->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), text, 22, devicePixelRatioF())));

    m_header->setVisible(!_isLoading);
    m_share->setVisible(false);
    QColor dim = text;
    dim.setAlphaF(0.7f);
    m_message->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    m_messageIcon->clear();
    if (_isLoading) {
        m_shown = Shown::Loading;
        m_stack->setCurrentWidget(m_loadingView);
        return;
    }
    if (_notFound) {
        m_shown = Shown::NotFound;
        m_message->setText(t().pageNotFound());
        m_stack->setCurrentWidget(m_messageView);
        return;
    }
    std::optional<WorkspaceModel> workspace;
    for (const WorkspaceModel& w : m_registry.read(workspaceListProvider)->state()) {
        if (w.id == m_workspaceId)
            workspace = w;
    }
    if (!workspace) {
        m_shown = Shown::WorkspaceNotFound;
        m_message->setText(t().workspaceNotFound());
        m_stack->setCurrentWidget(m_messageView);
        return;
    }
    PlaceholderValues values;
    values.workspaceName = workspace->name;
    values.today = Clock::current().now().date();
    values.totalNotes = int(m_registry.read(notesProvider)->state().value(m_workspaceId).size());
    values.activeGoals = m_activeGoals;
    m_filled = PageRules::fillPlaceholders(_html.value_or(QString()), values);
    if (m_filled.trimmed().isEmpty()) {
        m_shown = Shown::Empty;
        QColor faint = text;
        faint.setAlphaF(0.3f);
        m_messageIcon->setPixmap(
            tintedIcon(QStringLiteral("icons/glyph/icon-code.svg"), faint, 48, devicePixelRatioF()));
        m_message->setText(t().emptyPageContent());
        m_stack->setCurrentWidget(m_messageView);
        return;
    }
    m_shown = Shown::Content;
    // Only a page the server has given a public address can be shared from here.
    m_share->setVisible(_page && _page->isPublic && _page->publicToken && !_page->publicToken->isEmpty());
    const QString style = QStringLiteral("body { color: %1; }").arg(text.name());
    // Unchanged content keeps the reader's place.
    if (m_filled + style != m_rendered) {
        m_rendered = m_filled + style;
        m_view->setStyledHtml(m_filled, style);
    }
    m_stack->setCurrentWidget(m_contentView);
}

void PagePreviewScreen::_sharePublicLink() {
    if (!_page || !_page->isPublic || !_page->publicToken || _page->publicToken->isEmpty())
        return;
    ApiManager* api = m_registry.read(appManagersProvider)->apiManager();
    m_registry.read(clipboardProvider)
        ->setText(PageRules::publicLink(api ? api->baseUrl() : QString(), QStringLiteral("page"),
                                        *_page->publicToken, PageRules::publicWebOrigin()));
    SnackBar::show(this, t().linkCopied());
}
