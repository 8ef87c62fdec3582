/*
 * Builds the settings list out of a table of sections and runs what its rows start: opening pages
 * and links, exporting and importing a backup, and asking for a sync. rebuild() reads the current
 * state of the providers, replaces the old rows with new ones and keeps the scroll position and
 * the focus across the swap. Provider changes and the start or end of a backup flow reach it
 * through queueRebuild(), which folds several requests into one. The flows are coroutines, and the
 * window or the screen may be gone when one resumes, so they hold it in a QPointer and test that
 * before showing a message after a wait.
 */
#include "features/settings/screens/setting_screen.h"

#include "core/platform/clipboard.h"
#include "core/platform/url_opener.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_location.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/backup_service.h"
#include "core/sync/sync_status_text.h"
#include "core/utils/color_utils.h"
#include "core/utils/spawn.h"
#include "features/settings/models/settings_links.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/providers/language_provider.h"
#include "features/settings/widgets/section_creator.h"
#include "features/settings/widgets/user_account_options.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/ui/retranslate.h"
#include "shared/widgets/kept_focus.h"
#include "shared/widgets/shell_host.h"
#include "shared/widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QJsonArray>
#include <QLabel>
#include <QPalette>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using Glyph = GlyphIcon::Glyph;

// Both texts are read as Latin-1, so the asset paths and style names passed here must stay within
// that set.
SettingsItem::SvgIcon svg(const char* asset, const char* style) {
    return {QString::fromLatin1(asset), QString::fromLatin1(style)};
}

// Asks a yes/no question without blocking the event loop.
QCoro::Task<bool> askToImport(QWidget* parent, int workspaceCount) {
    // Written as ::t() because the new local already hides the function inside its own
    // initialiser.
    const Translations& t = ::t();
    const QuestionDialog question =
        makeQuestion(parent, QStringLiteral("importDialog"), t.importTitle(), t.importDescription());
    QDialog* dialog = question.dialog;
    QBoxLayout* column = question.column;
    auto* found = new PlainTextLabel(QStringLiteral("Workspaces found: %1").arg(workspaceCount), dialog);
    found->setObjectName(QStringLiteral("workspacesFound"));
    // font() hands out a copy, so the bold version has to be set back on the label to have an
    // effect.
    QFont bold = found->font();
    bold.setBold(true);
    found->setFont(bold);
    column->addWidget(found);
    // A softer grey line, as far as it reads on the dialog.
    const QPalette& colours = dialog->palette();
    auto* note =
        styledLabel(QStringLiteral("Existing data will be preserved. Duplicates will be skipped."), 12, 400,
                    readableOn({colours.color(QPalette::Window), colours.color(QPalette::Base)}, Qt::gray,
                               smallTextRatio),
                    dialog);
    note->setWordWrap(true);
    column->addWidget(note);
    // Named, not temporaries: GCC 12 mishandles aggregate temporaries around co_await.
    const DialogChoice cancel{t.cancel(), QStringLiteral("importCancel")};
    const DialogChoice confirm{t.importData(), QStringLiteral("importConfirm"),
                               QStringLiteral("color: #2e7d32; font-weight: 600;")};
    co_return co_await askYesNo(dialog, column, cancel, confirm);
}
} // namespace

// Only the frame and the triggers are set up here. The rows come from rebuild(), so whatever a row
// shows needs a connection below that leads there.
SettingScreen::SettingScreen(Registry& registry, QWidget* parent)
    : QWidget(parent)
    , _registry(registry)
    , _scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("SettingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content follows the width of the view. As the horizontal bar is switched off, a row that
    // cannot shrink to that width would be cut off with no way to scroll to the rest.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Named as it is made: it is a Tab stop from the moment the page shows.
    _scroll->setAccessibleName(::t().settings());
    layout->addWidget(_scroll);

    // The this-> is needed: inside the body the bare name would mean the lambda being defined, not
    // the method.
    const auto queueRebuild = [this] { this->queueRebuild(); };
    // The palette's name and colours, the sync state and the language name are copied into the
    // rows when they are made, so a change in one of these sources calls for new rows. With this
    // screen as the receiver, Qt drops the connections when it is destroyed.
    connect(registry.read(allPalettesProvider), &HolderBase::changed, this, queueRebuild);
    connect(registry.read(currentPaletteIdProvider), &HolderBase::changed, this, queueRebuild);
    connect(registry.read(syncEnabledProvider), &HolderBase::changed, this, queueRebuild);
    connect(registry.read(currentLanguageNameProvider), &HolderBase::changed, this, queueRebuild);
    bindRetranslate(this, [this] { rebuild(); });
}

// The first request sets the flag and posts the rebuild; further ones return early until it has
// run. An import that starts while the palette changes, for example, asks twice and gets one
// rebuild.
void SettingScreen::queueRebuild() {
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // Posted, not called directly: the request can come from a row's own tap, as with the sync
    // switch or the start of an export, and rebuild() deletes that row. The tap handler thus
    // finishes first. If the screen is destroyed before then, Qt discards the call.
    QMetaObject::invokeMethod(
        this, [this] { rebuild(); }, Qt::QueuedConnection);
}

// Marks a backup flow as running for as long as it lives, so its row says so; the flow may
// outlive the screen.
class SettingScreen::RunningFlow {
public:
    // The counter comes as a pointer to a member, so that one class serves both the export and the
    // import count.
    RunningFlow(SettingScreen* screen, int SettingScreen::*counter)
        : _screen(screen)
        , _counter(counter) {
        // A count, not a flag, since two flows of a kind can overlap: 0, 1, 2, then 1 when the
        // first ends, and the row goes back to its usual text only at 0.
        ++(screen->*counter);
        screen->queueRebuild();
    }
    // Runs on each way out of the coroutine, be it a co_return or an exception, which is why the
    // flows have no decrement of their own.
    ~RunningFlow() {
        if (!_screen)
            return;
        --(_screen.data()->*_counter);
        _screen->queueRebuild();
    }
    // A copy would count down twice for a single count up.
    RunningFlow(const RunningFlow&) = delete;
    RunningFlow& operator=(const RunningFlow&) = delete;

private:
    QPointer<SettingScreen> _screen;
    int SettingScreen::*_counter;
};

void SettingScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The title is set once control is back in the event loop. The timer is tied to this screen,
    // so it does not fire if the screen is destroyed before then.
    QTimer::singleShot(0, this, [this] { setTitle(); });
}

void SettingScreen::setTitle() {
    _registry.read(titleBarProvider)->set(::t().settings());
    // A Tab stop of its own (it scrolls with the keys): named for a screen reader.
    _scroll->setAccessibleName(::t().settings());
}

// The navigator is looked up at each tap, not kept from the construction. When none is found, the
// tap does nothing.
void SettingScreen::push(const QString& path) {
    if (RootNavigator* navigator = RootNavigator::of(this))
        navigator->push(path);
}

// Sharing means copying the message to the clipboard. Nothing else on the screen changes, so the
// snack bar is what tells the user that the tap worked.
void SettingScreen::share() {
    _registry.read(clipboardProvider)->setText(::t().shareMessage());
    SnackBar::show(this, ::t().successCopied(), OutcomeColors::success);
}

// Works in three steps: read the colours and states, describe the sections as plain data, then
// make widgets from that data and swap them in. No row is updated in place, so a new kind of row
// state has to be read here and its changes connected to queueRebuild().
void SettingScreen::rebuild() {
    // Cleared before anything is read, so that a change arriving during the work queues another
    // rebuild and is not lost.
    _rebuildQueued = false;
    const Translations& t = ::t();
    const ThemePalette palette = currentViewPalette(_registry);
    const QColor text = palette.color(QStringLiteral("color-text-primary"), Qt::black);
    QColor card = palette.color(QStringLiteral("color-primary-600"), QColor(0xFFE0E0E0));
    card.setAlphaF(0.35f);
    // The fallback grey has an alpha of 77 out of 255, about 30 percent, so it stays faint on
    // light and dark grounds alike.
    QColor divider = palette.color(QStringLiteral("color-border"), QColor(158, 158, 158, 77));
    // this->palette() is the widget's own palette; the bare name would mean the theme palette held
    // in the local variable. Its window colour steps in when the theme does not define the last
    // colour.
    const SectionColors colors{
        card, text, divider,
        palette.color(QStringLiteral("color-primary-700"), this->palette().color(QPalette::Window))};

    // This helper and the two after it make tap handlers. The target is captured by value because
    // the handler lives on with its row, long after the helper's argument is gone.
    const auto open = [this](const QString& path) { return [this, path] { push(path); }; };
    const auto web = [this](const QString& path) {
        return [this, path] {
            spawn(_launchUrl(SettingsLinks::website(path)), QStringLiteral("SettingScreen"));
        };
    };
    // Takes a complete address, where the helper above takes a path and has SettingsLinks turn it
    // into one.
    const auto address = [this](const QUrl& url) {
        return [this, url] { spawn(_launchUrl(url), QStringLiteral("SettingScreen")); };
    };
    // Only a text to show under two of the rows. The addresses those rows open come from
    // SettingsLinks, so a change of host concerns both places.
    const QString webHost = t.webAppUrl();
    // A snapshot for the texts and the switch of this build; the tap handler further down reads
    // the state again.
    const bool syncOn = _registry.read(syncEnabledProvider)->state();

    // The order of this list is the order on the page. Each row gives its icon, title, subtitle,
    // tap handler and a fixed name that does not change with the language.
    QList<std::pair<QString, QList<SettingsItem>>> sections;
    sections.append({t.personalization(),
                     {{svg("assets/icons/ui-multi/icon-color-pallet.svg", "settings_theme"), t.theme(),
                       palette.name, open(routeLocation(RouteId::SettingsTheme)), QStringLiteral("theme")},
                      {svg("assets/icons/ui-multi/icon-global.svg", "settings_language"), t.languages(),
                       _registry.read(currentLanguageNameProvider)->state(),
                       open(routeLocation(RouteId::SettingsLanguages)), QStringLiteral("languages")}}});
    // The share row has std::nullopt in the subtitle's place, as do other rows without a second
    // line.
    sections.append({t.appSection(),
                     {{svg("assets/icons/ui-multi/icon-update.svg", "settings_update"), t.update(),
                       t.version(), open(routeLocation(RouteId::SettingsUpdate)), QStringLiteral("update")},
                      {Glyph::Devices, t.devices(), t.manageDevices(),
                       open(routeLocation(RouteId::SettingsDevices)), QStringLiteral("devices")},
                      {svg("assets/icons/ui/icon-bell.svg", "settings_notifications"), t.notifications(),
                       t.inAppNotifications(), open(routeLocation(RouteId::Notifications)),
                       QStringLiteral("notifications")},
                      {svg("assets/icons/ui/icon-share.svg", "settings_share"), t.shareTolvane(),
                       std::nullopt, [this] { share(); }, QStringLiteral("share")}}});
    // The subtitles follow the counts that RunningFlow keeps. It asks for a rebuild when a flow
    // starts and when it ends, so the text changes both times.
    sections.append(
        {t.data(),
         {{svg("assets/icons/ui-multi/icon-upload.svg", "settings_export"), t.exportAllData(),
           _exportsRunning > 0 ? t.exportPreparing() : t.exportSubtitle(),
           [this] { spawn(_handleExport(), QStringLiteral("SettingScreen")); }, QStringLiteral("export")},
          {svg("assets/icons/ui-multi/icon-cloud-uploading.svg", "settings_import"), t.importData(),
           _importsRunning > 0 ? t.importing() : t.importSubtitle(),
           [this] { spawn(_handleImport(), QStringLiteral("SettingScreen")); }, QStringLiteral("import")}}});
    sections.append({t.newsletters(),
                     {{Glyph::Mail, t.newsletters(), t.newslettersDescription(),
                       open(routeLocation(RouteId::Newsletters)), QStringLiteral("newsletters")}}});
    // The web app has an address of its own and goes through address(); the other rows of this
    // section are paths of the website.
    sections.append(
        {t.website(),
         {{svg("assets/icons/ui-multi/icon-global.svg", "settings_web_app"), t.webApp(), webHost,
           address(SettingsLinks::webApp()), QStringLiteral("webApp")},
          {svg("assets/icons/ui/icon-download.svg", "settings_download"), t.download(),
           t.downloadDescription(), web(QStringLiteral("download/")), QStringLiteral("download")},
          {svg("assets/icons/ui-multi/icon-folder.svg", "settings_docs"), t.documentation(),
           t.documentationDescription(), web(QStringLiteral("docs/")), QStringLiteral("documentation")},
          {svg("assets/icons/ui/icon-help.svg", "settings_faq"), t.faq(), t.faqDescription(),
           web(QStringLiteral("faq/")), QStringLiteral("faq")},
          {svg("assets/icons/ui/icon-rocket.svg", "settings_roadmap"), t.roadmap(), t.roadmapDescription(),
           web(QStringLiteral("roadmap/")), QStringLiteral("roadmap")},
          {svg("assets/icons/brand/icon-idea.svg", "settings_ideas"), t.submitIdea(),
           t.submitIdeaDescription(), web(QStringLiteral("ideas/")), QStringLiteral("submitIdea")},
          {svg("assets/icons/ui/icon-zap.svg", "settings_releases"), t.releases(), t.releasesDescription(),
           web(QStringLiteral("releases/")), QStringLiteral("releases")}}});
    sections.append(
        {t.community(),
         {{svg("assets/icons/ui-multi/icon-global.svg", "settings_community"), t.communityHome(),
           t.communityHomeDescription(), web(QStringLiteral("community/")), QStringLiteral("communityHome")},
          {svg("assets/icons/ui-multi/icon-folder.svg", "settings_public_pages"), t.publicPages(),
           t.publicPagesDescription(), web(QStringLiteral("community/pages/")),
           QStringLiteral("publicPages")},
          {svg("assets/icons/ui-multi/icon-note.svg", "settings_public_notes"), t.publicNotes(),
           t.publicNotesDescription(), web(QStringLiteral("community/notes/")),
           QStringLiteral("publicNotes")}}});
    sections.append(
        {t.company(),
         {{svg("assets/icons/ui-multi/icon-global.svg", "settings_website"), t.website(), webHost,
           web(QString()), QStringLiteral("website")},
          {svg("assets/icons/ui-multi/icon-moreinfo.svg", "settings_about"), t.aboutUs(),
           t.aboutUsDescription(), web(QStringLiteral("about/")), QStringLiteral("aboutUs")},
          {svg("assets/icons/ui-multi/icon-timeline.svg", "settings_journey"), t.ourJourney(),
           t.ourJourneyDescription(), web(QStringLiteral("journey/")), QStringLiteral("ourJourney")},
          {svg("assets/icons/ui/icon-blog.svg", "settings_blog"), t.blog(), t.blogDescription(),
           web(QStringLiteral("blog/")), QStringLiteral("blog")},
          {svg("assets/icons/ui/icon-award.svg", "settings_sponsorship"), t.sponsorship(),
           t.sponsorshipDescription(), web(QStringLiteral("sponsorship/")), QStringLiteral("sponsorship")},
          {svg("assets/icons/ui/icon-heart.svg", "settings_donate"), t.donate(), t.donateDescription(),
           web(QStringLiteral("donation/")), QStringLiteral("donate")},
          {Glyph::ContactSupport, t.contactUs(), t.contactUsDescription(), web(QStringLiteral("contact/")),
           QStringLiteral("contactUs")},
          {Glyph::Description, t.pressMedia(), t.pressMediaDescription(), web(QStringLiteral("press-media/")),
           QStringLiteral("pressMedia")}}});
    sections.append({t.legal(),
                     {{Glyph::Gavel, t.termsOfService(), std::nullopt, web(QStringLiteral("terms/")),
                       QStringLiteral("termsOfService")},
                      {Glyph::PrivacyTip, t.privacyPolicy(), std::nullopt, web(QStringLiteral("privacy/")),
                       QStringLiteral("privacyPolicy")},
                      {Glyph::Cookie, t.cookiesPolicy(), std::nullopt, web(QStringLiteral("cookie-policy/")),
                       QStringLiteral("cookiesPolicy")},
                      {Glyph::Security, t.security(), t.securityDescription(),
                       web(QStringLiteral("security/")), QStringLiteral("security")},
                      {Glyph::Accessible, t.accessibility(), std::nullopt,
                       web(QStringLiteral("accessibility-statement/")), QStringLiteral("accessibility")}}});
    // All four rows lead to the dashboard on the website through _launchUrl(), not to a route
    // inside the app.
    sections.append(
        {t.yourAccount(),
         {{Glyph::Person, t.account(), t.accountDescription(), web(QStringLiteral("dashboard/account/")),
           QStringLiteral("account")},
          {Glyph::Security, t.securityAccount(), t.securityAccountDescription(),
           web(QStringLiteral("dashboard/security/")), QStringLiteral("securityAccount")},
          {Glyph::Notifications, t.notificationsPreferences(), t.notificationsPreferencesDescription(),
           web(QStringLiteral("dashboard/notifications/")), QStringLiteral("notificationsPreferences")},
          {Glyph::Tune, t.preferences(), t.preferencesDescription(),
           web(QStringLiteral("dashboard/preferences/")), QStringLiteral("preferences")}}});
    // The first row passes one value more than the other rows, the state of its switch. The second
    // asks for a sync at once and leaves the switch alone.
    sections.append(
        {t.syncSection(),
         {{svg("assets/icons/ui-multi/icon-cloud-uploading.svg", "settings_sync"), t.syncEnable(),
           syncOn ? t.syncOn() : t.syncOff(),
           [this] {
               // The state is read at the time of the tap, not taken from syncOn, which may be out
               // of date if the setting was changed after this row was made. The change then
               // brings new rows through the connection in the constructor.
               auto* enabled = _registry.read(syncEnabledProvider);
               enabled->set(!enabled->state());
           },
           QStringLiteral("syncEnable"), syncOn},
          {svg("assets/icons/ui-multi/icon-cloud-uploading.svg", "settings_sync"), t.syncPullNow(),
           t.syncPullDescription(), [this] { spawn(_pullNow(), QStringLiteral("SettingScreen")); },
           QStringLiteral("syncPullNow")}}});
    QList<SettingsItem> social;
    // Glyphs and channels are matched by position, so this list has to follow the order of
    // socialChannels(). With six glyphs, a seventh channel (index 6) gets the WebAsset glyph
    // instead of reading past the end.
    const QList<Glyph> socialGlyphs = {Glyph::WebAsset,   Glyph::Camera, Glyph::MusicNote,
                                       Glyph::ChatBubble, Glyph::Code,   Glyph::Chat};
    const QList<SettingsLinks::SocialChannel> channels = SettingsLinks::socialChannels();
    for (qsizetype i = 0; i < channels.size(); ++i)
        social.append({socialGlyphs.value(i, Glyph::WebAsset), channels.at(i).name, channels.at(i).handle,
                       address(channels.at(i).address), channels.at(i).id});
    // The mail address comes after the loop as it is not one of the channels, but its link goes
    // the same way to the system as theirs.
    social.append({Glyph::Email, t.email(), SettingsLinks::contactEmail(),
                   address(SettingsLinks::contactMail()), QStringLiteral("Email")});
    sections.append({t.socialMedia(), social});

    // The scroll position and the focus have to be noted while the old content still exists, since
    // setWidget() below deletes it.
    const int scrolled = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    const KeptFocus focus(_scroll->widget());
    // Made without a parent, because setWidget() takes ownership of it.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(22);
    auto* account = new UserAccountOptions(_registry, content);
    account->setColors(card, text);
    // Set before the old content goes, so accountTile() already gives the new tile when the old
    // one is deleted.
    _account = account;
    column->addWidget(account);
    for (const auto& [title, items] : sections)
        column->addWidget(new SectionCreator(_registry, title, items, colors, content));
    // Keeps the last row clear of the floating navigation of the narrow layout.
    column->addSpacing(ShellHost::bottomNavHeight + 2 * ShellHost::bottomNavMargin);
    // Called only after the layout is filled, since QScrollArea wants the widget's layout in place
    // by then. The previous content and all its rows are deleted here, so no pointer to an old row
    // may be used after this line.
    _scroll->setWidget(content);
    // The bar keeps the value within its range, so a list that has become shorter ends up at its
    // bottom.
    _scroll->verticalScrollBar()->setValue(scrolled);
    // The row just toggled (or the one the user was on) keeps the focus in the new rows.
    if (focus.restore(content))
        _scroll->ensureWidgetVisible(QApplication::focusWidget());
    // A new language changes the title too, but a hidden screen must not write its name over that
    // of the page in front.
    if (isVisible())
        setTitle();
}

// The address is taken by value, so the coroutine's frame holds its own copy and does not depend
// on the caller's.
QCoro::Task<> SettingScreen::_launchUrl(QUrl address) {
    QPointer<SettingScreen> self(this);
    UrlOpener* opener = _registry.read(urlOpenerProvider);
    // The opener knows only one way to hand an address to the system, so one refusal is final.
    if (opener->open(address))
        co_return;
    // The failure is reported in any case; only the message to the user depends on the screen
    // still being in view.
    SpawnErrors::report(QStringLiteral("SettingScreen"),
                        QStringLiteral("Failed to launch URL: ") + address.toString());
    if (self && self->isVisible())
        SnackBar::show(self, t().couldNotOpenLink(), OutcomeColors::linkFailure);
}

// Gathers the data, then writes it to a file. The messages go to the window, so the user learns
// how the export ended even after moving on from the settings.
QCoro::Task<> SettingScreen::_handleExport() {
    const Translations& t = ::t();
    QPointer<QWidget> messenger(window());
    SnackBar::show(messenger, t.exportPreparing());
    // Needs a name: a temporary would be destroyed at the end of this line and the row would never
    // show the export as running. As a local it lives in the coroutine's frame across the waits.
    const RunningFlow running(this, &SettingScreen::_exportsRunning);
    BackupService* service = _registry.read(backupServiceProvider);
    // Covers both service calls. A failure can arrive as an outcome of kind Failed or as an
    // exception, and both end in the same message with the reason added.
    try {
        const QJsonObject backup = co_await service->exportAllData();
        const ExportOutcome outcome = co_await service->exportToFile(backup);
        // Without the window there is nowhere left to show the result.
        if (!messenger)
            co_return;
        SnackBar::hideCurrent(messenger);
        // The texts are fetched again through ::t() after a wait, as the user may have switched
        // the language in the meantime.
        switch (outcome.kind) {
        case ExportOutcome::Kind::Written:
            SnackBar::show(messenger, ::t().exportSuccess(), OutcomeColors::success);
            break;
        case ExportOutcome::Kind::Cancelled:
            SnackBar::show(messenger, ::t().exportCancelled(), OutcomeColors::cancelled);
            break;
        case ExportOutcome::Kind::Failed:
            SnackBar::show(messenger, ::t().exportFailed(outcome.message), OutcomeColors::failure);
            break;
        }
    } catch (const std::exception& e) {
        if (!messenger)
            co_return;
        SnackBar::hideCurrent(messenger);
        SnackBar::show(messenger, ::t().exportFailed(QString::fromUtf8(e.what())), OutcomeColors::failure);
    }
}

// Goes through four steps: read and check a file, ask the user, merge the data, and refresh what
// the merge may have changed. An early end at one of the first three leaves its own message,
// provided the window is still there.
QCoro::Task<> SettingScreen::_handleImport() {
    QPointer<QWidget> messenger(window());
    SnackBar::show(messenger, ::t().importSelectFile());
    const RunningFlow running(this, &SettingScreen::_importsRunning);
    BackupService* service = _registry.read(backupServiceProvider);
    // A large file takes a while to read and to check: the snack bar counts it up.
    // 0 while the file is read, 1 while it is merged, 2 once the flow has ended.
    const auto stage = std::make_shared<int>(0);
    // The handler and the flow share the stage through a shared_ptr, so the handler never reads a
    // variable of a finished coroutine. A progress of 40 reads as the checking text with 40% at
    // stage 0 and as the importing text with 40% at stage 1. The screen is the receiver, so the
    // counting stops if it is destroyed.
    const QMetaObject::Connection progress =
        connect(service, &BackupService::importProgress, this, [messenger, stage](int percent) {
            if (messenger && *stage < 2)
                SnackBar::show(messenger, QStringLiteral("%1 %2%")
                                              .arg(*stage == 0 ? ::t().checkingYourData() : ::t().importing())
                                              .arg(percent));
        });
    // Runs on every way out, including the early returns and exceptions. Stage 2 goes along with
    // the disconnect so that a progress call already on its way shows nothing either.
    const auto endProgress = qScopeGuard([progress, stage] {
        *stage = 2;
        QObject::disconnect(progress);
    });
    try {
        QJsonObject picked = co_await service->importFromFile();
        if (!messenger)
            co_return;
        SnackBar::hideCurrent(messenger);
        // Uses the service's own message when there is one. An answer with no message, or with
        // something other than a string there, gives an empty text and so the fallback: a bare
        // success of false reads "Import failed".
        const auto messageOf = [](const QJsonObject& answer, const QString& fallback) {
            const QString message = answer.value(QStringLiteral("message")).toString();
            return message.isEmpty() ? fallback : message;
        };
        // toBool() gives false for a missing or non-boolean value, so only an explicit true goes
        // on to the question.
        if (picked.value(QStringLiteral("success")).toBool() != true) {
            SnackBar::show(messenger, messageOf(picked, QStringLiteral("Import failed")),
                           OutcomeColors::failure);
            co_return;
        }
        QJsonObject backup = picked.value(QStringLiteral("data")).toObject();
        // Otherwise picked would hold on to the file's data until the flow ends, and handing over
        // backup below would not let go of it.
        picked = QJsonObject();
        // A file without a list of workspaces counts as 0 in the question and is not refused here.
        const int workspaces = int(backup.value(QStringLiteral("workspaces")).toArray().size());
        // The question can stay open for as long as the user likes, so the window has to be tested
        // again afterwards.
        const bool confirmed = co_await askToImport(messenger, workspaces);
        if (!messenger)
            co_return;
        if (!confirmed) {
            SnackBar::show(messenger, ::t().importCancelled(), OutcomeColors::cancelled);
            co_return;
        }
        // Stands until a progress figure of the merge replaces it.
        SnackBar::show(messenger, ::t().importing());
        *stage = 1;
        // Handed over, so that the service frees the file's object off the UI thread.
        const QJsonObject result = co_await service->importData(std::move(backup));
        *stage = 2;
        if (!messenger)
            co_return;
        // The stage is already 2 here, so a late percentage cannot cover the result that follows.
        SnackBar::hideCurrent(messenger);
        if (result.value(QStringLiteral("success")).toBool() == true) {
            // This refresh and the two after it are started without waiting for them, so the
            // result message appears at once and does not depend on how they end.
            spawn(_registry.read(workspaceListProvider)->loadWorkspaces(),
                  QStringLiteral("SettingScreen._handleImport"));
            // The file's custom themes are merged too: the theme page must offer them at once.
            spawn(_registry.read(customThemesProvider)->loadCustomThemes(),
                  QStringLiteral("SettingScreen._handleImport"));
            // Asks for a sync straight away, so that the merged data need not wait for the next
            // one.
            spawn(_registry.read(syncServiceProvider)->syncNow(),
                  QStringLiteral("SettingScreen._handleImport"));
            SnackBar::show(messenger, messageOf(result, QStringLiteral("Import completed!")),
                           OutcomeColors::success);
        } else {
            SnackBar::show(messenger, messageOf(result, QStringLiteral("Import failed")),
                           OutcomeColors::failure);
        }
    } catch (const std::exception& e) {
        // Exceptions from reading the file, from the question and from the merge all end up here,
        // so the window may have gone at any of these points.
        if (!messenger)
            co_return;
        SnackBar::hideCurrent(messenger);
        SnackBar::show(messenger, ::t().importFailed(QString::fromUtf8(e.what())), OutcomeColors::failure);
    }
}

// Uses nothing but its arguments and the current texts, so it works without a screen. The skipped
// kinds take the colour of a cancelled action, as nothing has failed in those cases.
std::pair<QString, QColor> SettingScreen::syncOutcomeMessage(const SyncOutcome& outcome,
                                                             const SyncState& state) {
    const Translations& t = ::t();
    switch (outcome.kind) {
    case SyncOutcome::Kind::Done:
        return {t.syncComplete(), OutcomeColors::success};
    case SyncOutcome::Kind::SkippedSyncOff:
        return {t.syncSkippedOff(), OutcomeColors::cancelled};
    case SyncOutcome::Kind::SkippedSignedOut:
        return {t.syncSkippedSignedOut(), OutcomeColors::cancelled};
    case SyncOutcome::Kind::SkippedAlreadyRunning:
        return {t.syncAlreadyRunning(), OutcomeColors::cancelled};
    // Leaves the switch for the code below, the one case whose text depends on the state.
    case SyncOutcome::Kind::Failed:
        break;
    }
    // The reason is added after a colon only if there is one. With the reason "offline" the text
    // is the failure message followed by ": offline"; with an empty reason it is the failure
    // message alone.
    const QString plain = SyncStatusText::reason(state);
    const QString reason = plain.isEmpty() ? QString() : QStringLiteral(": ") + plain;
    return {t.syncFailed() + reason, OutcomeColors::failure};
}

// Tied to the screen and not to the window: if the user has left the page by the time the sync
// ends, the outcome is not shown.
QCoro::Task<> SettingScreen::_pullNow() {
    QPointer<SettingScreen> self(this);
    SnackBar::show(this, ::t().syncing());
    SyncService* sync = _registry.read(syncServiceProvider);
    const SyncOutcome outcome = co_await sync->syncNow();
    // The pointer is tested first, because isVisible() may be called only on a screen that still
    // exists.
    if (!self || !self->isVisible())
        co_return;
    SnackBar::hideCurrent(self);
    // The state is read after the sync has ended, so that a failure is explained by the reason
    // that goes with it.
    const auto [message, color] = syncOutcomeMessage(outcome, sync->syncState());
    SnackBar::show(self, message, color);
}
