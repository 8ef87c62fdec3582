/*
 * Shows a single page's HTML with its placeholders filled in, or a ring or message in its place.
 * The HTML is handed in by the caller or read by page id, first from the loaded pages and then
 * from the store. The coroutines and watched providers don't touch the views: they update fields
 * or signal a change, and rebuild() works out from the current state which view, colours and text
 * to show. Whoever changes such a field has to call rebuild() afterwards.
 */
#include "features/pages/screens/page_preview_screen.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/store_changes.h"
#include "core/providers/registry.h"
#include "core/providers/theme_data.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/asset_loader.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/exception_text.h"
#include "core/utils/material_scheme.h"
#include "core/utils/spawn.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/models/page_rules.h"
#include "features/pages/providers/pages_provider.h"
#include "features/pages/widgets/public_link.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/page_back_button.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/state_views.h"
#include "shared/widgets/tinted_icon.h"

#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Non-empty HTML wins over the page id: it is shown as given, nothing is loaded and _page stays
// unset, so sharing is not offered. Empty HTML counts as none, which leaves the id to decide; with
// neither, the screen says the page was not found.
PagePreviewScreen::PagePreviewScreen(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                                     std::optional<QString> html, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _workspaceId(std::move(workspaceId))
    , _pageId(std::move(pageId))
    , _stack(new QStackedLayout)
    , _loadingView(new QWidget(this))
    , _messageView(new QWidget(this))
    , _messageIcon(new QLabel(_messageView))
    , _message(centredLabel(_messageView))
    , _contentView(new QWidget(this))
    , _view(new SafeHtmlView(registry, _contentView))
    , _header(new QWidget(this))
    , _title(new QLabel(_header))
    , _share(new QToolButton(_header)) {
    setObjectName(QStringLiteral("PagePreviewScreen"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _title->setText(t().preview());
    _title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    _share->setToolTip(t().shareLink());
    _share->setAccessibleName(t().shareLink());
    // The page's text is read as the preview it is.
    _view->setAccessibleName(t().preview());
    layOutPageHeader(this, _header, _title, _share);
    connect(_share, &QToolButton::clicked, this, &PagePreviewScreen::_sharePublicLink);
    column->addWidget(_header);
    column->addLayout(_stack, 1);

    fillWithBusyRing(_loadingView);
    _stack->addWidget(_loadingView);

    _messageIcon->setAlignment(Qt::AlignCenter);
    centreInView(_messageView, {_messageIcon, _message});
    _stack->addWidget(_messageView);

    auto* contentColumn = new QVBoxLayout(_contentView);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    _view->setFrameShape(QFrame::NoFrame);
    // The page's own background (or the screen's) shows through the view.
    _view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
    _view->viewport()->setAutoFillBackground(false);
    contentColumn->addWidget(_view);
    _stack->addWidget(_contentView);

    // These holders feed rebuild(): the workspace's name, its number of notes and the colours.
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
    } else if (!_pageId) {
        _notFound = true;
    } else {
        spawn(_loadPage(), QStringLiteral("PagePreviewScreen._loadPage"));
    }
    spawn(_countGoals(), QStringLiteral("PagePreviewScreen._countGoals"));
    // `{{active_goals}}` follows goals completed, added or deleted while the preview is open.
    StoreChanges::follow(_registry.read(databaseProvider),
                         tableBit(TableId::Goals) | tableBit(TableId::GoalBooks), this,
                         [this] { spawn(_countGoals(), QStringLiteral("PagePreviewScreen._countGoals")); });
    rebuild();
}

PagePreviewScreen::~PagePreviewScreen() = default;

// Needs _pageId to be set, which the constructor checks before starting it. A page already loaded
// is used without waiting. loaded() is emitted at the end whether or not a page was found, so a
// listener has to look at the state itself.
QCoro::Task<> PagePreviewScreen::_loadPage() {
    QPointer<PagePreviewScreen> self(this);
    _isLoading = true;
    rebuild();
    PagesNotifier* pages = _registry.read(pagesProvider);
    std::optional<PageModel> page = pages->findLoaded(_workspaceId, *_pageId);
    bool failed = false;
    // A page of a workspace whose pages were not loaded yet is read from the store.
    if (!page) {
        try {
            page = co_await pages->findPage(_workspaceId, *_pageId);
        } catch (...) {
            // A failed read is not reported separately; it ends in the same not-found message as a
            // page that does not exist.
            failed = true;
        }
        if (!self)
            co_return;
    }
    // From here the fields are set together and rebuild() comes last, so it does not see a
    // half-updated state. The background colour is taken once from the stored HTML, before any
    // placeholder is filled.
    _page = failed ? std::nullopt : page;
    _html = _page ? std::optional<QString>(_page->htmlContent) : std::nullopt;
    _notFound = !_page;
    _isLoading = false;
    if (_html)
        _backgroundColor = PageRules::_extractBackgroundColor(*_html);
    rebuild();
    Q_EMIT loaded();
}

// Fetches the number behind `{{active_goals}}`. It runs beside the page load, so the page can
// appear with the earlier count and be filled again when this returns.
QCoro::Task<> PagePreviewScreen::_countGoals() {
    QPointer<PagePreviewScreen> self(this);
    int count = 0;
    try {
        count = co_await _registry.read(pagesProvider)->countActiveGoals(_workspaceId);
    } catch (...) {
        // The count shown stays as it was.
        SpawnErrors::report(QStringLiteral("PagePreviewScreen.countGoals"), currentExceptionText());
        // Leaves without testing self, which is fine because nothing of the screen is used on this
        // path.
        co_return;
    }
    if (!self)
        co_return;
    // An unchanged count needs no rebuild, so changes to goals that leave the number alone cost
    // just the query.
    if (count != _activeGoals) {
        _activeGoals = count;
        rebuild();
    }
}

void PagePreviewScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title is set on the first show alone; hiding and showing the screen again leaves the
    // title bar as it is.
    if (_titleSet)
        return;
    _titleSet = true;
    // Posted to the event loop instead of being set inside the show event, and dropped if the
    // screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { _registry.read(titleBarProvider)->set(t().preview()); });
}

// The checks run in a fixed order and the first that applies returns: loading, page not found,
// workspace not found, empty content, then the content itself. Loading has to come first, because
// until it ends _html is unset and the page would look empty.
void PagePreviewScreen::rebuild() {
    const ThemePalette palette = currentViewPalette(_registry);
    const ColorScheme& scheme = _registry.read(themeDataProvider)->state().colorScheme;
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::white);
    const QColor bar = palette.color(QStringLiteral("color-primary-600"), scheme.secondaryContainer);
    const QColor screen = palette.color(QStringLiteral("color-primary-700"), scheme.surface);
    QPalette pal = this->palette();
    // A page's own background fills the whole screen, since the content view is transparent.
    pal.setColor(QPalette::Window, _backgroundColor.value_or(screen));
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    // The header paints its own bar colour; otherwise the page's background would show behind the
    // title.
    _header->setAutoFillBackground(true);
    QPalette headerPalette = _header->palette();
    headerPalette.setColor(QPalette::Window, bar);
    headerPalette.setColor(QPalette::WindowText, text);
    _header->setPalette(headerPalette);
    _title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(text.name()));
    _share->setIcon(
        QIcon(tintedIcon(QStringLiteral("icons/ui/icon-share.svg"), text, 22, devicePixelRatioF())));

    _header->setVisible(!_isLoading);
    // Hidden up front, so the branches that return early need not do it; the content branch alone
    // can show it again.
    _share->setVisible(false);
    // Softer than the text, as far as it still reads on the page.
    const QColor dim = readableOn(_backgroundColor.value_or(screen), withOpacity(text, 0.7), smallTextRatio);
    // The colour may be translucent, so it is written with its alpha.
    _message->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dim.name(QColor::HexArgb)));
    // Cleared each time because the message view is shared: the icon belongs to the empty page and
    // must not linger beside a not-found message.
    _messageIcon->clear();
    if (_isLoading) {
        _shown = Shown::Loading;
        _stack->setCurrentWidget(_loadingView);
        return;
    }
    if (_notFound) {
        _shown = Shown::NotFound;
        _message->setText(t().pageNotFound());
        _stack->setCurrentWidget(_messageView);
        return;
    }
    std::optional<WorkspaceModel> workspace;
    for (const WorkspaceModel& w : _registry.read(workspaceListProvider)->state()) {
        if (w.id == _workspaceId)
            workspace = w;
    }
    if (!workspace) {
        _shown = Shown::WorkspaceNotFound;
        _message->setText(t().workspaceNotFound());
        _stack->setCurrentWidget(_messageView);
        return;
    }
    PlaceholderValues values;
    values.workspaceName = workspace->name;
    values.today = Clock::current().now().date();
    values.totalNotes = int(_registry.read(notesProvider)->state().value(_workspaceId).size());
    values.activeGoals = _activeGoals;
    // Filled before the test for emptiness, so what counts is the text after replacement. HTML of
    // nothing but spaces and line breaks is treated as empty too.
    _filled = PageRules::fillPlaceholders(_html.value_or(QString()), values);
    if (_filled.trimmed().isEmpty()) {
        _shown = Shown::Empty;
        QColor faint = text;
        faint.setAlphaF(0.3f);
        _messageIcon->setPixmap(
            tintedIcon(QStringLiteral("icons/glyph/icon-code.svg"), faint, 48, devicePixelRatioF()));
        _message->setText(t().emptyPageContent());
        _stack->setCurrentWidget(_messageView);
        return;
    }
    _shown = Shown::Content;
    // Only a page the server has given a public address can be shared from here.
    _share->setVisible(_page && _page->isPublic && _page->publicToken && !_page->publicToken->isEmpty());
    // A page that sets its own background gets the palette's text where it reads there, else that
    // text moved as far as it must. The paragraphs take the view's own text colour, not the style
    // sheet's.
    QColor ground = _backgroundColor.value_or(screen);
    // A translucent background is mixed with the screen's colour by its alpha, so that the text
    // colour is chosen against an opaque ground.
    ground = blendColors(ground, screen, ground.alphaF());
    const QColor ink = readableOn(ground, text);
    _view->setTextColor(ink);
    const QString style = QStringLiteral("body { color: %1; }").arg(ink.name());
    // Unchanged content keeps the reader's place.
    if (_filled + style != _rendered) {
        // The style is part of the comparison, so a new text colour renders again even if the HTML
        // is the same. When the goal count goes from 2 to 3, a page without `{{active_goals}}`
        // gives the same string and is left alone, while one that uses it is rendered anew.
        _rendered = _filled + style;
        _view->setStyledHtml(_filled, style);
    }
    _stack->setCurrentWidget(_contentView);
}

// Repeats the condition under which rebuild() shows the button, so the token is there when it is
// dereferenced below, whatever the button's state.
void PagePreviewScreen::_sharePublicLink() {
    if (!_page || !_page->isPublic || !_page->publicToken || _page->publicToken->isEmpty())
        return;
    copyPublicLink(_registry, this, QStringLiteral("page"), *_page->publicToken);
}
