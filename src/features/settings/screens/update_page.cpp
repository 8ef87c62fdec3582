/*
 * Compares the application's version with what the update service answers and shows progress, a
 * failure or the version details. The first showing reads the current version and then runs the
 * check; refresh and retry go straight to the check, which returns at once while no version is
 * known. The load and the check record their results through setState(), which rebuilds the
 * content from _updateState. The page can be destroyed while the check awaits its answer, so the
 * check tests a guarded pointer before it touches the page again.
 */
#include "features/settings/screens/update_page.h"

#include "core/managers/api_manager.h"
#include "core/platform/url_opener.h"
#include "core/providers/title_bar_provider.h"
#include "core/utils/app_version.h"
#include "core/utils/asset_loader.h"
#include "core/utils/clock.h"
#include "core/utils/color_utils.h"
#include "core/utils/css_rgba.h"
#include "core/utils/spawn.h"
#include "features/settings/services/update_api.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/safe_html_view.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

// The sources parameter is moved from here, so _api reads the member _sources, which therefore has
// to be initialised before it. Without a makeApi function the page creates its own ApiManager as a
// child.
UpdatePage::UpdatePage(Registry& registry, Sources sources, QWidget* parent)
    : TopBarPage(registry, t().update(), t().checkForUpdates(), parent)
    , _sources(std::move(sources))
    , _api(_sources.makeApi ? _sources.makeApi(this)
                            : new ApiManager(*registry.read(assetLoaderProvider), this)) {
    setObjectName(QStringLiteral("UpdatePage"));
    connect(_bar, &PageTopBar::refreshRequested, this,
            [this] { spawn(_checkForUpdate(), QStringLiteral("UpdatePage")); });
    bindRetranslate(this, [this] { rebuild(); });
}

UpdatePage::~UpdatePage() {
    // Called while the members still exist, for the sake of any check that resumes during this
    // call. The QPointer in _checkForUpdate() is not yet null at this point, which is why an
    // aborted request leaves through its own catch without touching the page.
    _api->finishWorkInFlight();
}

void UpdatePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The load starts on the first showing alone. Coming back to the page shows the last result,
    // and a new check takes a refresh.
    if (_started)
        return;
    _started = true;
    QTimer::singleShot(0, this, [this] {
        _registry.read(titleBarProvider)->set(t().update());
        spawn(_loadCurrentVersion(), QStringLiteral("UpdatePage"));
    });
}

void UpdatePage::setState(UpdateState state) {
    // The state is replaced before rebuild() reads it. Changing _updateState directly would leave
    // the old widgets on screen.
    _updateState = std::move(state);
    rebuild();
}

QCoro::Task<> UpdatePage::_loadCurrentVersion() {
    try {
        const QString version = _sources.currentVersion ? _sources.currentVersion() : appVersion();
        // An empty version is turned into an exception so that it takes the same path as a source
        // that throws.
        if (version.isEmpty())
            throw std::runtime_error("the application has no version");
        _currentVersion = version;
    } catch (const std::exception& e) {
        // isLoading has to be switched off along with setting the error, because rebuild() tests
        // it first and would show progress instead of the message.
        setState(_updateState.copyWith(
            {.isLoading = false,
             .error = QStringLiteral("Failed to get current version: ") + QString::fromUtf8(e.what())}));
        // Ends here, since there is no version to send with a check.
        co_return;
    }
    co_await _checkForUpdate();
}

QCoro::Task<> UpdatePage::_checkForUpdate() {
    if (!_currentVersion)
        co_return;
    // The page may be gone when the await below returns. This pointer lives in the coroutine, so
    // it can be tested then without touching a member.
    QPointer<UpdatePage> self(this);
    // Redraws at once, before the request is sent. An earlier error is not shown during the check,
    // as rebuild() looks at isLoading first.
    setState(_updateState.copyWith({.isLoading = true}));
    try {
        UpdateApi updates(*_api);
        const QJsonObject answer = co_await updates.check(*_currentVersion);
        if (!self)
            co_return;
        // Still inside the try block, so a standard exception thrown while applying the answer is
        // shown as a failed check.
        setState(UpdateRules::applyAnswer(_updateState, answer, _currentVersion));
    } catch (const ApiAborted&) {
        // The page is closing.
        co_return;
    } catch (const std::exception& e) {
        // The failure can also arrive after the wait, so the page is tested again before its state
        // is touched.
        if (!self)
            co_return;
        setState(_updateState.copyWith(
            {.isLoading = false,
             .error = QStringLiteral("Failed to check for updates: ") + QString::fromUtf8(e.what())}));
    }
}

// Does not suspend anywhere, so unlike the check it needs no guard for the page's lifetime.
QCoro::Task<> UpdatePage::_openDownloadUrl() {
    if (!_updateState.downloadUrl)
        co_return;
    const QString address = *_updateState.downloadUrl;
    // Only an https address is handed to the system: a download link must not
    // start a local program or travel unencrypted.
    const bool opened =
        UpdateRules::isOpenableDownloadUrl(address) && _registry.read(urlOpenerProvider)->open(QUrl(address));
    if (opened)
        co_return;
    SpawnErrors::report(QStringLiteral("UpdatePage"),
                        QStringLiteral("Failed to open download URL: ") + address);
    // The failure is reported in either case, but the message to the user needs a visible page.
    if (isVisible())
        SnackBar::show(this, t().updateCouldNotOpen(), OutcomeColors::linkFailure);
}

// Shows one of three layouts, tested in this order: loading, error, result. The order matters
// because the state may carry an error or older details while a check is running.
void UpdatePage::rebuild() {
    const Colors colors = applyColors();
    const QColor& text = colors.text;
    const QColor& faint = colors.faint;
    const UpdateState& state = _updateState;
    const Translations& texts = t();
    QVBoxLayout* column = startContent(QStringLiteral("updateContent"), 24);
    QWidget* content = column->parentWidget();
    // The old notes view belongs to the content being replaced. The pointer is set again further
    // down if there are notes to show.
    _notes = nullptr;
    const auto centred = [&](QWidget* w) { column->addWidget(w, 0, Qt::AlignHCenter); };
    if (state.isLoading) {
        column->addStretch(1);
        centred(new ThemedSvgIcon(_registry, QStringLiteral("assets/icons/ui-multi/icon-update.svg"),
                                  std::nullopt, std::nullopt, QStringLiteral("page_update_checking"),
                                  content));
        auto* checking = styledLabel(texts.updateChecking(), 16, 500, text, content);
        checking->setObjectName(QStringLiteral("updateChecking"));
        centred(checking);
        // With a stretch of 1 above and 2 below, the block sits above the middle: of 300 spare
        // pixels, 100 go above it and 200 below.
        column->addStretch(2);
    } else if (state.error) {
        addFailure(column, texts.error(), *state.error, QStringLiteral("updateError"),
                   [this] { spawn(_checkForUpdate(), QStringLiteral("UpdatePage")); });
    } else {
        // One answer drives the icon, the heading, the colour of the latest version and the
        // download button, so they cannot contradict each other.
        const bool upToDate = state.isUpToDate();
        centred(upToDate ? new ThemedSvgIcon(
                               _registry, QStringLiteral("assets/icons/ui-multi/icon-confetti.svg"),
                               std::nullopt, std::nullopt, QStringLiteral("page_update_confetti"), content)
                         : new ThemedSvgIcon(_registry, QStringLiteral("assets/icons/ui/icon-download.svg"),
                                             std::nullopt, std::nullopt,
                                             QStringLiteral("page_update_available"), content));
        auto* heading = styledLabel(upToDate ? texts.updateIsCurrent() : texts.updateNewVersion(), 22, 700,
                                    text, content);
        heading->setObjectName(QStringLiteral("updateHeading"));
        centred(heading);
        auto* current =
            styledLabel(texts.updateCurrentVersion(_currentVersion.value_or(texts.updateVersionUnknown())),
                        15, 400, text, content);
        current->setObjectName(QStringLiteral("currentVersion"));
        centred(current);
        if (state.latestVersion) {
            // Green when current, orange when not, as dark or light as the page needs to read them.
            auto* latest = styledLabel(
                texts.updateLatestVersion(*state.latestVersion), 15, 600,
                readableOn(colors.background, upToDate ? QColor(0xFF4CAF50) : QColor(0xFFFF9800)), content);
            latest->setObjectName(QStringLiteral("latestVersion"));
            centred(latest);
        }
        if (state.releaseDate) {
            auto* released = styledLabel(texts.updateReleased(UpdateRules::formatDate(*state.releaseDate)),
                                         14, 400, faint, content);
            released->setObjectName(QStringLiteral("releaseDate"));
            centred(released);
        }
        // The button needs both a newer version and a link. A link that comes with an up-to-date
        // answer is ignored.
        if (!upToDate && state.downloadUrl) {
            auto* download = new QPushButton(
                QStringLiteral("\u2B07  ") + texts.updateDownload(state.latestVersion.value_or(QString())),
                content);
            download->setObjectName(QStringLiteral("downloadButton"));
            download->setCursor(Qt::PointingHandCursor);
            download->setStyleSheet(filledButtonStyle(colors.accent));
            connect(download, &QPushButton::clicked, this,
                    [this] { spawn(_openDownloadUrl(), QStringLiteral("UpdatePage")); });
            column->addSpacing(8);
            centred(download);
        }
        // Missing notes and empty notes are treated alike, so no heading stands over an empty
        // frame.
        if (state.releaseNotesHtml && !state.releaseNotesHtml->isEmpty()) {
            column->addSpacing(12);
            column->addWidget(styledLabel(texts.releaseNotes(), 18, 700, text, content));
            auto* notes = new SafeHtmlView(_registry, content);
            notes->setObjectName(QStringLiteral("releaseNotes"));
            notes->setAccessibleName(t().releaseNotes());
            notes->setMinimumHeight(180);
            // A copy of the text colour at 30% opacity, so the frame follows the palette while the
            // text keeps its full strength.
            QColor frame = text;
            frame.setAlphaF(0.3f);
            notes->setStyleSheet(
                QStringLiteral("QTextBrowser { background: transparent; border: 1px solid %1;"
                               " border-radius: 8px; padding: 8px; }")
                    .arg(cssRgba(frame)));
            notes->setStyledHtml(*state.releaseNotesHtml, UpdateRules::releaseNotesStyleSheet(
                                                              text, palette().color(QPalette::Window)));
            _notes = notes;
            // The notes take the spare height. Without them the plain stretch in the other branch
            // takes it, so the last line stays at the bottom either way.
            column->addWidget(notes, 1);
        } else {
            column->addStretch(1);
        }
        auto* checked = styledLabel(
            texts.updateLastChecked(UpdateRules::formatTime(Clock::current().now())), 12, 400,
            readableOn(palette().color(QPalette::Window), withOpacity(text, 0.5), smallTextRatio), content);
        checked->setObjectName(QStringLiteral("lastChecked"));
        centred(checked);
    }
    // Completes what startContent() began. All three branches have to reach this call, so none of
    // them may return early.
    showContent();
}
