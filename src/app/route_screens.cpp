/*
 * Turns a page the router has settled on into the widget that shows it. An error page is dealt
 * with first; otherwise the route's id picks the screen, and the parameters taken from the
 * location become its constructor arguments. A route that gets no screen of its own ends at a
 * placeholder that prints what was matched. The error page, the ringing page and placeholders on
 * the root navigator are wrapped with a title bar, while the other screens are returned as they
 * are. No parent is given to the widget returned, so the caller has to take it over.
 */
#include "app/route_screens.h"

#include "core/managers/app_managers.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/navigation_rules.h"
#include "core/router/ui/router_error_page.h"
#include "core/services/key_value_store.h"
#include "core/session/auth_provider.h"
#include "features/alarms/screens/alarm_add_edit_page.h"
#include "features/alarms/screens/alarm_list_screen.h"
#include "features/analytics/screens/analytics_dashboard_screen.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_pages.h"
#include "features/chat/screens/chat_screen.h"
#include "features/community/screens/community_screen.h"
#include "features/community/screens/public_note_viewer.h"
#include "features/community/screens/public_page_viewer.h"
#include "features/events/screens/event_add_edit_page.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/screens/goal_add_edit_page.h"
#include "features/newsletters/screens/newsletter_list_screen.h"
#include "features/newsletters/screens/newsletter_viewer_screen.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notifications/screens/notification_center_screen.h"
#include "features/notifications/screens/ringing_screen.h"
#include "features/pages/screens/page_add_edit_page.h"
#include "features/pages/screens/page_list_screen.h"
#include "features/pages/screens/page_preview_screen.h"
#include "features/settings/screens/account_page.h"
#include "features/settings/screens/device_screen.h"
#include "features/settings/screens/language_page.h"
#include "features/settings/screens/setting_screen.h"
#include "features/settings/screens/theme_page.h"
#include "features/settings/screens/update_page.h"
#include "features/summaries/screens/summary_add_edit_page.h"
#include "features/timelines/screens/timeline_add_edit_page.h"
#include "features/timings/screens/timing_add_edit_page.h"
#include "features/workspaces/screens/members_screen.h"
#include "features/workspaces/screens/workspace_add_edit_page.h"
#include "features/workspaces/screens/workspace_list_screen.h"
#include "features/workspaces/screens/workspace_screen.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/global_title_bar.h"
#include "shared/widgets/page_title.h"
#include "shared/widgets/placeholder_screen.h"

#include <QStringList>
#include <QVBoxLayout>

namespace {
// The placeholder's text: the location, then one "name: value" line per parameter. The names are
// sorted so that the text does not depend on the container's order: a location /x with b=2 and a=1
// gives "/x", "a: 1", "b: 2".
QString describe(const RouteMatch& match) {
    QStringList lines{match.location};
    QStringList names = match.params.keys();
    names.sort();
    for (const QString& name : std::as_const(names))
        lines << name + QStringLiteral(": ") + match.params.value(name);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Pages of the root navigator lie outside the shell, so a stand-in brings the title bar the
// real screen has: the window can still be moved and closed.
QWidget* underTitleBar(QWidget* content, Registry& registry) {
    // The palette and the colour scheme are read once, as the page is built; nothing here listens
    // for a later theme change.
    const ThemePalette palette = currentViewPalette(registry);
    const ColorScheme& scheme = registry.read(themeDataProvider)->state().colorScheme;
    const NavigationRules::ShellColors colors =
        NavigationRules::shellColors([&palette](const QString& token) { return palette.colors.value(token); },
                                     scheme.secondaryContainer, scheme.primaryContainer);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // Without this the layout would take the style's default margins and leave a gap around the
    // title bar.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new GlobalTitleBar(registry, true, colors.accent, colors.text, nullptr, page));
    // The layout makes the page the parent of the content, so deleting the page deletes both. The
    // stretch of 1 gives the content the height the title bar leaves.
    column->addWidget(content, 1);
    // The wrapper answers to the content's name, so code that looks at the outer widget still
    // recognises the screen. The name is copied once: it has to be set before the content is
    // passed in.
    page->setObjectName(content->objectName());
    return page;
}

QWidget* buildRouteScreen(const RouterPage& page, Registry& registry) {
    // Checked before the match is used, since an error page is described by its error and not by a
    // route.
    if (page.isError())
        return underTitleBar(new RouterErrorPage(page.error), registry);
    const RouteMatch& match = page.match;
    switch (match.id) {
    case RouteId::Login:
        // The account screens bring their own title bar; they follow the user's state, which
        // start-up creates before the first page.
        if (registry.contains(authProvider) || registry.contains(accountSessionProvider))
            return new AccountPages(registry);
        // With neither provider in the registry there is no user state to follow, so the login
        // route goes on to the placeholder below.
        break;
    case RouteId::Workspaces:
        return new WorkspaceListScreen(registry);
    case RouteId::Workspace:
        // A name that is not among the parameters gives an empty string and no error, here and in
        // the cases below, so each name must be spelled exactly as the route's path spells it.
        return new WorkspaceScreen(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::WorkspaceEdit:
        // The same page is the editor of a new workspace when it gets std::nullopt in place of an
        // id, as openPlace in draft_offer.cpp does.
        return new WorkspaceAddEditPage(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::Chat:
        return new ChatScreen(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::Newsletters:
        return new NewsletterListScreen(registry);
    case RouteId::Newsletter:
        return new NewsletterViewerScreen(registry, match.params.value(QStringLiteral("newsletterId")));
    case RouteId::WorkspaceMembers:
        return new MembersScreen(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::Settings:
        return new SettingScreen(registry);
    case RouteId::SettingsTheme:
        return new ThemePage(registry);
    case RouteId::SettingsLanguages:
        return new LanguagePage(registry);
    case RouteId::SettingsUpdate:
        return new UpdatePage(registry);
    case RouteId::SettingsAccount:
        return new AccountPage(registry);
    // Adding and editing share one page, told apart by the optional id: TimingEdit with timingId
    // "7" passes "7", TimingAdd passes std::nullopt. The route's id decides, not the parameter: a
    // missing parameter reads as an empty string, which would make an optional that holds "" and
    // look like an edit. The other add and edit pairs below work the same way.
    case RouteId::TimingAdd:
    case RouteId::TimingEdit:
        return new TimingAddEditPage(
            registry, match.params.value(QStringLiteral("workspaceId")),
            match.id == RouteId::TimingEdit
                ? std::optional<QString>(match.params.value(QStringLiteral("timingId")))
                : std::nullopt,
            std::nullopt);
    case RouteId::TimelineAdd:
    case RouteId::TimelineEdit:
        // The optional type is spelled out in the first branch because a plain QString and
        // std::nullopt have no common type for the conditional.
        return new TimelineAddEditPage(
            registry, match.params.value(QStringLiteral("workspaceId")),
            match.id == RouteId::TimelineEdit
                ? std::optional<QString>(match.params.value(QStringLiteral("timelineId")))
                : std::nullopt);
    case RouteId::Pages:
        return new PageListScreen(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::PageAdd:
    case RouteId::PageEdit:
        return new PageAddEditPage(registry, match.params.value(QStringLiteral("workspaceId")),
                                   match.id == RouteId::PageEdit
                                       ? std::optional<QString>(match.params.value(QStringLiteral("pageId")))
                                       : std::nullopt);
    case RouteId::PagePreview: {
        // "page/preview" shows a given HTML text (none arrives through a path) instead of a page.
        const QString pageId = match.params.value(QStringLiteral("pageId"));
        // The word takes the place of an id: "preview" passes no page and an empty HTML text,
        // while "42" passes page 42 and no text. A page whose id was "preview" could therefore not
        // be opened through this route.
        if (pageId == QLatin1String("preview"))
            return new PagePreviewScreen(registry, match.params.value(QStringLiteral("workspaceId")),
                                         std::nullopt, QString());
        return new PagePreviewScreen(registry, match.params.value(QStringLiteral("workspaceId")), pageId);
    }
    case RouteId::Community:
        return new CommunityScreen(registry);
    case RouteId::CommunityPage:
        // The community viewers are found by token alone; unlike the workspace's own pages they
        // get no workspace id.
        return new PublicPageViewer(registry, match.params.value(QStringLiteral("token")));
    case RouteId::CommunityNote:
        return new PublicNoteViewer(registry, match.params.value(QStringLiteral("token")));
    case RouteId::NoteAdd:
    case RouteId::NoteEdit:
        return new NoteAddEditPage(registry, match.params.value(QStringLiteral("workspaceId")),
                                   match.id == RouteId::NoteEdit
                                       ? std::optional<QString>(match.params.value(QStringLiteral("noteId")))
                                       : std::nullopt);
    case RouteId::GoalAdd:
    case RouteId::GoalEdit:
        // The parameter is called goalBookId, not goalId as the pattern of the other editors would
        // suggest.
        return new GoalAddEditPage(registry, match.params.value(QStringLiteral("workspaceId")),
                                   match.id == RouteId::GoalEdit ? std::optional<QString>(match.params.value(
                                                                       QStringLiteral("goalBookId")))
                                                                 : std::nullopt);
    case RouteId::SummaryAdd:
    case RouteId::SummaryEdit:
        return new SummaryAddEditPage(
            registry, match.params.value(QStringLiteral("workspaceId")),
            match.id == RouteId::SummaryEdit
                ? std::optional<QString>(match.params.value(QStringLiteral("summaryId")))
                : std::nullopt);
    case RouteId::Events: {
        // Opened on its own (a reminder's notice leads here), the list names itself in the title
        // bar; as a tab of the workspace screen it is built there and the workspace names it.
        auto* events = new EventListScreen(registry, match.params.value(QStringLiteral("workspaceId")));
        // The title is handed over as a function that looks up the translation when it is called,
        // not as text fixed now.
        PageTitle::bind(registry, events, [] { return t().events(); });
        return events;
    }
    case RouteId::EventAdd:
    case RouteId::EventEdit:
        return new EventAddEditPage(
            registry, match.params.value(QStringLiteral("workspaceId")),
            match.id == RouteId::EventEdit
                ? std::optional<QString>(match.params.value(QStringLiteral("eventId")))
                : std::nullopt);
    case RouteId::Analytics:
        return new AnalyticsDashboardScreen(registry);
    case RouteId::Ringing:
        // Both values come from the location's query, not its path. A missing payload becomes an
        // empty string, while a missing ringtone stays std::nullopt, so the screen can tell "none
        // given" from an empty one. This route is wrapped whichever navigator it belongs to.
        return underTitleBar(
            new RingingScreen(registry, match.queryValue(QStringLiteral("payload")).value_or(QString()),
                              match.queryValue(QStringLiteral("ringtone"))),
            registry);
    case RouteId::Alarms:
        return new AlarmListScreen(registry, match.params.value(QStringLiteral("workspaceId")));
    case RouteId::AlarmAdd:
    case RouteId::AlarmEdit:
        return new AlarmAddEditPage(
            registry, match.params.value(QStringLiteral("workspaceId")),
            match.id == RouteId::AlarmEdit
                ? std::optional<QString>(match.params.value(QStringLiteral("alarmId")))
                : std::nullopt);
    case RouteId::Notifications:
        return new NotificationCenterScreen(registry);
    case RouteId::SettingsDevices:
        // The device id is passed as a function: the store is opened and read at each call, so the
        // screen gets the value of that moment. It captures nothing, so the screen may keep it for
        // as long as it lives.
        return new DeviceScreen(registry, registry.read(appManagersProvider)->apiManager(),
                                [] { return SettingsKeyValueStore().value(QStringLiteral("device_id")); });
    // A route id added without a case lands here and shows the placeholder; because of this label,
    // the compiler's usual warning about unhandled enum values does not appear.
    default:
        break;
    }
    // Reached by the breaks above as well as by unlisted ids. The callback set below holds the
    // registry by reference, so the registry must outlive the placeholder.
    auto* placeholder = new PlaceholderScreen(routeDef(match.id).screen, describe(match));
    // A stand-in has no title of its own; the title bar must not keep the previous screen's.
    placeholder->setOnShown(
        [&registry] { registry.read(titleBarProvider)->set(TitleBarNotifier::initialTitle()); });
    // Only root pages need the wrapper: inside the shell the title bar is already there, and a
    // second one would show under it.
    if (page.navigator() == RouteNavigator::Root)
        return underTitleBar(placeholder, registry);
    return placeholder;
}
