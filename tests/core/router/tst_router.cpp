/*
 * Checks the path from a location string to the pages a user sees. matchLocation turns a string
 * into a list of RouteMatch pages, the lowest first; routeLocation and ringingLocation build
 * strings that must match back to the same route and values; Redirects::redirect gives one
 * redirect step and resolveLocation repeats it up to a limit before matching. AppRouter keeps a
 * page stack on top of these rules, and RouterNotifier replaces the whole router when the user's
 * sign-in state changes. The rules are tested from tables, the two stateful classes by sequences
 * of calls whose order matters.
 */
#include "core/providers/state_holder.h"
#include "core/router/app_router.h"
#include "core/router/redirects.h"
#include "core/router/route_location.h"
#include "core/router/route_match.h"
#include "core/router/router_notifier.h"
#include "support/test_main.h"

#include <QSignalSpy>

using Params = QHash<QString, QString>;
Q_DECLARE_METATYPE(RouteId)

class RouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows set fixed words against parameters: /workspace/w1/note/add is NoteAdd, while
    // /workspace/w1/note/17 is NoteEdit with noteId 17. A matcher that tried the parameter first
    // would open a note called add.
    void matchesEveryRoute_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<RouteId>("route");
        QTest::addColumn<Params>("params");
        const auto w = [](const char* rest) {
            return QStringLiteral("/workspace/w1") + QString::fromLatin1(rest);
        };
        const Params ws{{QStringLiteral("workspaceId"), QStringLiteral("w1")}};
        // The expected map must hold the workspaceId as well as the extra id, since the test
        // compares the whole map.
        const auto with = [&ws](const char* name, const char* value) {
            Params p = ws;
            p.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            return p;
        };
        using enum RouteId;
        QTest::newRow("login") << QStringLiteral("/login") << Login << Params{};
        QTest::newRow("ringing") << QStringLiteral("/ringing?payload=alarm_a1") << Ringing << Params{};
        QTest::newRow("workspaces") << QStringLiteral("/workspaces") << Workspaces << Params{};
        QTest::newRow("members") << w("/members") << WorkspaceMembers << ws;
        QTest::newRow("workspace") << w("") << Workspace << ws;
        QTest::newRow("workspace edit") << w("/edit") << WorkspaceEdit << ws;
        QTest::newRow("events") << w("/events") << Events << ws;
        QTest::newRow("event add") << w("/event/add") << EventAdd << ws;
        QTest::newRow("event edit") << w("/event/e7/edit") << EventEdit << with("eventId", "e7");
        QTest::newRow("alarms") << w("/alarms") << Alarms << ws;
        QTest::newRow("alarm add") << w("/alarm/add") << AlarmAdd << ws;
        QTest::newRow("alarm edit") << w("/alarm/alm_1/edit") << AlarmEdit << with("alarmId", "alm_1");
        QTest::newRow("pages") << w("/pages") << Pages << ws;
        QTest::newRow("page add") << w("/page/add") << PageAdd << ws;
        QTest::newRow("page edit") << w("/page/p3/edit") << PageEdit << with("pageId", "p3");
        QTest::newRow("page preview") << w("/page/p3") << PagePreview << with("pageId", "p3");
        QTest::newRow("chat") << w("/chat") << Chat << ws;
        QTest::newRow("note add") << w("/note/add") << NoteAdd << ws;
        QTest::newRow("note") << w("/note/17") << NoteEdit << with("noteId", "17");
        QTest::newRow("goal add") << w("/goal/add") << GoalAdd << ws;
        QTest::newRow("goal") << w("/goal/g2") << GoalEdit << with("goalBookId", "g2");
        QTest::newRow("timeline add") << w("/timeline/add") << TimelineAdd << ws;
        QTest::newRow("timeline") << w("/timeline/t1") << TimelineEdit << with("timelineId", "t1");
        QTest::newRow("timing add") << w("/timing/add") << TimingAdd << ws;
        QTest::newRow("timing") << w("/timing/t2") << TimingEdit << with("timingId", "t2");
        QTest::newRow("summary add") << w("/summary/add") << SummaryAdd << ws;
        QTest::newRow("summary") << w("/summary/s1") << SummaryEdit << with("summaryId", "s1");
        QTest::newRow("community") << QStringLiteral("/community") << Community << Params{};
        QTest::newRow("public page") << QStringLiteral("/community/page/tok") << CommunityPage
                                     << Params{{QStringLiteral("token"), QStringLiteral("tok")}};
        QTest::newRow("public note") << QStringLiteral("/community/note/tok") << CommunityNote
                                     << Params{{QStringLiteral("token"), QStringLiteral("tok")}};
        QTest::newRow("settings") << QStringLiteral("/settings") << Settings << Params{};
        QTest::newRow("theme") << QStringLiteral("/settings/theme") << SettingsTheme << Params{};
        QTest::newRow("languages") << QStringLiteral("/settings/languages") << SettingsLanguages << Params{};
        QTest::newRow("update") << QStringLiteral("/settings/update") << SettingsUpdate << Params{};
        QTest::newRow("account") << QStringLiteral("/settings/account") << SettingsAccount << Params{};
        QTest::newRow("devices") << QStringLiteral("/settings/devices") << SettingsDevices << Params{};
        QTest::newRow("analytics") << QStringLiteral("/analytics") << Analytics << Params{};
        QTest::newRow("analytics with query")
            << QStringLiteral("/analytics?range=7") << Analytics << Params{};
        QTest::newRow("notifications") << QStringLiteral("/notifications") << Notifications << Params{};
        QTest::newRow("newsletters") << QStringLiteral("/newsletters") << Newsletters << Params{};
        QTest::newRow("newsletter") << QStringLiteral("/newsletter/n5") << Newsletter
                                    << Params{{QStringLiteral("newsletterId"), QStringLiteral("n5")}};
        // Percent-decoding happens per segment, after the path is split.
        QTest::newRow("decoded space") << QStringLiteral("/workspace/my%20space") << Workspace
                                       << Params{{QStringLiteral("workspaceId"), QStringLiteral("my space")}};
        // Splitting first keeps a%2Fb as one segment that decodes to a/b. Decoding first would
        // yield one segment too many, and the %3F would start a query.
        QTest::newRow("encoded slash stays in its parameter")
            << QStringLiteral("/workspace/a%2Fb/note/c%3Fd") << NoteEdit
            << Params{{QStringLiteral("workspaceId"), QStringLiteral("a/b")},
                      {QStringLiteral("noteId"), QStringLiteral("c?d")}};
        QTest::newRow("decoded utf-8") << QStringLiteral("/community/note/%C3%A9t%C3%A9") << CommunityNote
                                       << Params{{QStringLiteral("token"), QStringLiteral("été")}};
        // %61 is the letter a, so the fixed word is compared after decoding and the row gives
        // NoteAdd, not a note with the id add.
        QTest::newRow("encoded literal add is still the literal")
            << QStringLiteral("/workspace/w1/note/%61dd") << NoteAdd << ws;
    }

    void matchesEveryRoute() {
        QFETCH(QString, location);
        QFETCH(RouteId, route);
        QFETCH(Params, params);
        const QList<RouteMatch> pages = matchLocation(location);
        QVERIFY(!pages.isEmpty());
        // The list may also hold a parent page, as for /settings/theme; the page the location
        // itself names is the last.
        QCOMPARE(pages.constLast().id, route);
        QCOMPARE(pages.constLast().params, params);
        // The page keeps the location as it was given: query and percent-encoding are still in it,
        // although params hold decoded text.
        QCOMPARE(pages.constLast().location, location);
        // Every route of the table is reached by its own pattern.
        QVERIFY(routeDef(route).id == route);
    }

    // Every location is built from the route's own pattern, so an id can carry any character and
    // still lead back to its own record's page.
    void builtLocationsRoundTrip_data() {
        QTest::addColumn<RouteId>("route");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        using enum RouteId;
        QTest::newRow("plain ids") << AlarmEdit << QStringList{QStringLiteral("w1"), QStringLiteral("alm_1")}
                                   << QStringLiteral("/workspace/w1/alarm/alm_1/edit");
        // Left bare, the slash would add a segment, the question mark would start a query and the
        // hash a fragment, so w/1 becomes w%2F1 and a?b#c becomes a%3Fb%23c.
        QTest::newRow("slash, question mark, hash")
            << AlarmEdit << QStringList{QStringLiteral("w/1"), QStringLiteral("a?b#c")}
            << QStringLiteral("/workspace/w%2F1/alarm/a%3Fb%23c/edit");
        QTest::newRow("spaces and non-ASCII")
            << NoteEdit << QStringList{QStringLiteral("my space"), QStringLiteral("été 日本")}
            << QStringLiteral("/workspace/my%20space/note/%C3%A9t%C3%A9%20%E6%97%A5%E6%9C%AC");
        // The percent sign itself must become %25; left bare, it would be read as the start of an
        // escape on the way back.
        QTest::newRow("percent and ampersand stay literal")
            << EventEdit << QStringList{QStringLiteral("w1"), QStringLiteral("50%&x=1")}
            << QStringLiteral("/workspace/w1/event/50%25%26x%3D1/edit");
        // The id add works here because the closing edit segment tells this location from
        // /workspace/w1/page/add, which is PageAdd.
        QTest::newRow("an id that spells a literal segment")
            << PageEdit << QStringList{QStringLiteral("w1"), QStringLiteral("add")}
            << QStringLiteral("/workspace/w1/page/add/edit");
        // Dots are not encoded, so the matcher has to take .. as an ordinary value and not as a
        // step up to the parent path.
        QTest::newRow("dots") << Workspace << QStringList{QStringLiteral("..")}
                              << QStringLiteral("/workspace/..");
        QTest::newRow("public token") << CommunityNote << QStringList{QStringLiteral("t/../x")}
                                      << QStringLiteral("/community/note/t%2F..%2Fx");
        QTest::newRow("no parameters")
            << SettingsAccount << QStringList{} << QStringLiteral("/settings/account");
    }

    void builtLocationsRoundTrip() {
        QFETCH(RouteId, route);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        // The values go in by position, in the order in which the pattern names its parameters.
        const QString location = routeLocation(route, values);
        QCOMPARE(location, expected);
        const QList<RouteMatch> pages = matchLocation(location);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.constLast().id, route);
        // The parameter names are read from the route's own pattern. For AlarmEdit the segments
        // that start with a colon give workspaceId and alarmId, so decoded becomes w1, alm_1 and
        // can be compared with values in order.
        const QStringList parts = routeDef(route).pattern.split(QLatin1Char('/'));
        QStringList decoded;
        for (const QString& part : parts) {
            if (part.startsWith(QLatin1Char(':')))
                decoded << pages.constLast().param(part.mid(1));
        }
        QCOMPARE(decoded, values);
    }

    void builtQueryRoundTrips() {
        // The value holds characters that have a meaning of their own in a query. The plus is the
        // subtle one: read back as a form-encoded space, it would turn c+d into c d.
        const QString value = QStringLiteral("a&b=c+d #é?");
        const QString location = routeLocation(RouteId::Analytics, {},
                                               {{QStringLiteral("range"), value}, {QStringLiteral("x"), {}}});
        const RouteMatch match = matchLocation(location).constLast();
        QCOMPARE(match.id, RouteId::Analytics);
        QCOMPARE(match.queryValue(QStringLiteral("range")), std::optional<QString>(value));
        // A parameter with an empty value counts as given, so the result is an empty string and
        // not nullopt.
        QCOMPARE(match.queryValue(QStringLiteral("x")), std::optional<QString>(QString()));
    }

    void settingsChildrenStandOnTheSettingsPage() {
        const QList<RouteMatch> theme = matchLocation(QStringLiteral("/settings/theme"));
        QCOMPARE(theme.size(), 2);
        QCOMPARE(theme.at(0).id, RouteId::Settings);
        // The parent page carries its own location, not the child's, so popping the child leaves
        // the router at /settings.
        QCOMPARE(theme.at(0).location, QStringLiteral("/settings"));
        QCOMPARE(theme.at(1).id, RouteId::SettingsTheme);
        // Devices is not a child: it stands alone.
        QCOMPARE(matchLocation(QStringLiteral("/settings/devices")).size(), 1);
    }

    void unmatchedLocations_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("root") << QStringLiteral("/");
        QTest::newRow("unknown") << QStringLiteral("/nowhere");
        // A parameter does not accept an empty segment; otherwise this would be the chat of a
        // workspace with an empty id.
        QTest::newRow("empty parameter") << QStringLiteral("/workspace//chat");
        // The matcher does not trim slashes. Where a closing slash is tolerated, as in
        // /workspace/w1/, a redirect removes it before matching.
        QTest::newRow("trailing slash elsewhere") << QStringLiteral("/settings/");
        QTest::newRow("too deep") << QStringLiteral("/workspace/w1/note/17/x");
        QTest::newRow("unknown settings child") << QStringLiteral("/settings/other");
        QTest::newRow("relative") << QStringLiteral("workspaces");
    }

    void unmatchedLocations() {
        QFETCH(QString, location);
        QVERIFY(matchLocation(location).isEmpty());
    }

    void queryParameters() {
        const RouteMatch ringing = matchLocation(QStringLiteral("/ringing?payload=alarm_a1")).constLast();
        QCOMPARE(ringing.queryValue(QStringLiteral("payload")),
                 std::optional<QString>(QStringLiteral("alarm_a1")));
        // An absent parameter is nullopt whether the location has other parameters, as here, or no
        // query at all, as below.
        QCOMPARE(ringing.queryValue(QStringLiteral("ringtone")), std::nullopt);
        QCOMPARE(matchLocation(QStringLiteral("/ringing")).constLast().queryValue(QStringLiteral("payload")),
                 std::nullopt);
    }

    // An empty expected column does not mean an empty location: it skips the comparison of the
    // exact text and leaves the round trip to judge the row.
    void ringingLocationRoundTrips_data() {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<std::optional<QString>>("ringtone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("payload only") << QStringLiteral("alarm_a1") << std::optional<QString>()
                                      << QStringLiteral("/ringing?payload=alarm_a1");
        // The space must be written as %20, and the colon and backslashes of the Windows path are
        // encoded too, as %3A and %5C.
        QTest::newRow("with ringtone")
            << QStringLiteral("alarm_a1") << std::optional<QString>(QStringLiteral("C:\\Music\\my tone.mp3"))
            << QStringLiteral("/ringing?payload=alarm_a1&ringtone=C%3A%5CMusic%5Cmy%20tone.mp3");
        // Unencoded, the & and = would split one value into several parameters, and the # would
        // cut off the rest.
        QTest::newRow("delimiters in the path")
            << QStringLiteral("alarm_a&b=c") << std::optional<QString>(QStringLiteral("/x/a+b#c%d?e&f=g.wav"))
            << QString();
        // An optional holding an empty string must come back as such; if the parameter were left
        // out of the location, it would read back as nullopt.
        QTest::newRow("empty ringtone is still given")
            << QStringLiteral("alarm_x") << std::optional<QString>(QString()) << QString();
    }

    void ringingLocationRoundTrips() {
        QFETCH(QString, payload);
        QFETCH(std::optional<QString>, ringtone);
        QFETCH(QString, expected);
        const QString location = ringingLocation(payload, ringtone);
        if (!expected.isEmpty())
            QCOMPARE(location, expected);
        const QList<RouteMatch> pages = matchLocation(location);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).id, RouteId::Ringing);
        QCOMPARE(pages.at(0).queryValue(QStringLiteral("payload")), std::optional<QString>(payload));
        QCOMPARE(pages.at(0).queryValue(QStringLiteral("ringtone")), ringtone);
    }

    // The target is a single step, and nullopt means stay. The order of the rules shows in the
    // signed-out rows: /home goes to /workspaces and /workspace/w1/ loses its slash before the
    // sign-in check can send either to /login.
    void redirects_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<QString>>("target");
        const auto to = [](const char* p) { return std::optional<QString>(QString::fromLatin1(p)); };
        QTest::newRow("home signed in") << QStringLiteral("/home") << true << to("/workspaces");
        QTest::newRow("home signed out") << QStringLiteral("/home") << false << to("/workspaces");
        QTest::newRow("trailing slash") << QStringLiteral("/workspace/w1/") << true << to("/workspace/w1");
        QTest::newRow("trailing slash before sign-in")
            << QStringLiteral("/workspace/w1/") << false << to("/workspace/w1");
        QTest::newRow("one slash per pass")
            << QStringLiteral("/workspace/w1//") << true << to("/workspace/w1/");
        QTest::newRow("signed out anywhere") << QStringLiteral("/settings") << false << to("/login");
        QTest::newRow("signed out ringing") << QStringLiteral("/ringing") << false << to("/login");
        QTest::newRow("signed out login") << QStringLiteral("/login") << false << std::optional<QString>();
        QTest::newRow("signed in login") << QStringLiteral("/login") << true << to("/workspaces");
        QTest::newRow("signed in stays")
            << QStringLiteral("/workspace/w1") << true << std::optional<QString>();
        // The slash rule covers /workspace/w1/ but not /workspaces/, so a prefix test that
        // overlooked the s would fail here.
        QTest::newRow("workspaces list keeps its slash rule off")
            << QStringLiteral("/workspaces/") << true << std::optional<QString>();
    }

    void redirects() {
        QFETCH(QString, path);
        QFETCH(bool, signedIn);
        QFETCH(std::optional<QString>, target);
        QCOMPARE(Redirects::redirect(path, signedIn), target);
    }

    void resolution_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("landsOn");
        QTest::addColumn<bool>("ok");
        QTest::newRow("home signed in")
            << QStringLiteral("/home") << true << QStringLiteral("/workspaces") << true;
        // Two steps: /home leads to /workspaces, and from there the missing sign-in leads to
        // /login.
        QTest::newRow("home signed out")
            << QStringLiteral("/home") << false << QStringLiteral("/login") << true;
        QTest::newRow("two slashes") << QStringLiteral("/workspace/w1//") << true
                                     << QStringLiteral("/workspace/w1") << true;
        QTest::newRow("five redirects are followed")
            << QStringLiteral("/workspace/w1/////") << true << QStringLiteral("/workspace/w1") << true;
        // Six slashes need six steps. Five are taken, one slash remains, and the result is an
        // error whose location is the place where it stopped.
        QTest::newRow("the sixth is an error")
            << QStringLiteral("/workspace/w1//////") << true << QStringLiteral("/workspace/w1/") << false;
        // The slash is recognised on the path in front of the query, and the target is a bare
        // path, so tab=2 is lost.
        QTest::newRow("query dropped by a redirect")
            << QStringLiteral("/workspace/w1/?tab=2") << true << QStringLiteral("/workspace/w1") << true;
        QTest::newRow("signed out ringing")
            << QStringLiteral("/ringing?payload=x") << false << QStringLiteral("/login") << true;
        // Redirects come before matching, so a signed-out user is sent to sign in even when the
        // location names no route.
        QTest::newRow("unknown signed out")
            << QStringLiteral("/nowhere") << false << QStringLiteral("/login") << true;
        QTest::newRow("unknown signed in")
            << QStringLiteral("/nowhere") << true << QStringLiteral("/nowhere") << false;
        QTest::newRow("shortened path naming no route") << QStringLiteral("/workspace/w1/nothing/") << true
                                                        << QStringLiteral("/workspace/w1/nothing") << false;
    }

    void resolution() {
        QFETCH(QString, location);
        QFETCH(bool, signedIn);
        QFETCH(QString, landsOn);
        QFETCH(bool, ok);
        const Resolution r = resolveLocation(location, signedIn);
        QCOMPARE(r.location, landsOn);
        QCOMPARE(r.ok(), ok);
        // The list of locations left behind stays within the limit even in the row that fails for
        // too many redirects.
        QVERIFY(r.redirectedFrom.size() <= Redirects::limit);
    }

    void initialLocation() {
        QCOMPARE(Redirects::initialLocation(), QStringLiteral("/workspaces"));
        // An empty location falls back to the workspaces list just as a missing one does. Sign-in
        // plays no part here; it counts when the router resolves the location.
        QCOMPARE(Redirects::initialLocation(QString()), QStringLiteral("/workspaces"));
        QCOMPARE(Redirects::initialLocation(QStringLiteral("/community")), QStringLiteral("/community"));
    }

    void goPushPop() {
        // The flag says that the user is signed in, so the default start is not redirected to
        // /login.
        AppRouter router(true);
        QCOMPARE(router.location(), QStringLiteral("/workspaces"));
        QVERIFY(!router.canPop());
        QSignalSpy spy(&router, &AppRouter::changed);

        // push follows redirects before it stacks a page, so the closing slash is gone from the
        // location checked next.
        router.push(QStringLiteral("/workspace/w1/"));
        QCOMPARE(router.location(), QStringLiteral("/workspace/w1"));
        QCOMPARE(router.top().match.param(QStringLiteral("workspaceId")), QStringLiteral("w1"));
        QVERIFY(router.canPop());

        router.push(QStringLiteral("/ringing?payload=alarm_a1"));
        QCOMPARE(router.top().navigator(), RouteNavigator::Root);
        // Workspaces, the workspace and the ringing page: the last belongs to the root navigator
        // but sits in the same stack.
        QCOMPARE(router.pages().size(), 3);
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/workspace/w1"));

        // go replaces the stack with the location's pages: a settings page stands under its child.
        router.go(QStringLiteral("/settings/theme"));
        QCOMPARE(router.pages().size(), 2);
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        QVERIFY(!router.canPop());
        // With a single page left, pop leaves the stack as it is, so there is still a page to
        // show.
        router.pop();
        QCOMPARE(router.location(), QStringLiteral("/settings"));

        // push stacks only the child's own page.
        router.push(QStringLiteral("/settings/languages"));
        // One page is /settings from before and one is the languages page; stacking both matched
        // pages would give three.
        QCOMPARE(router.pages().size(), 2);
        // Seven calls were made since the spy was set up, but the pop on the last page changed
        // nothing and sent no signal: three pushes, one go and two effective pops make 6.
        QCOMPARE(spy.count(), 6);
    }

    // A location that names no route still gives a page, marked as an error, so top() has
    // something to return and the unknown location can be read from the router. go then replaces
    // that page like an ordinary one.
    void errorPageForUnknownLocation() {
        AppRouter router(true, QStringLiteral("/nowhere"));
        QVERIFY(router.top().isError());
        QCOMPARE(router.top().navigator(), RouteNavigator::Root);
        QCOMPARE(router.location(), QStringLiteral("/nowhere"));
        router.go(QStringLiteral("/workspaces"));
        QVERIFY(!router.top().isError());
    }

    void newRouterWhenSigningInOrOut() {
        // The number is merely a trigger. The holder asks the callback for the real state, so
        // signedIn must be changed before user.set, or the holder would still read the old answer.
        StateHolder<int> user(0);
        bool signedIn = false;
        RouterNotifier holder(&user, [&signedIn] { return signedIn; });
        // A QPointer turns null when its object is destroyed, which lets the test see the old
        // router go.
        QPointer<AppRouter> first = holder.state();
        QCOMPARE(first->location(), QStringLiteral("/login"));
        // Redirects apply to push as well: while signed out, the ringing page leads back to
        // /login.
        first->push(QStringLiteral("/ringing"));
        QCOMPARE(first->location(), QStringLiteral("/login"));

        QSignalSpy spy(&holder, &HolderBase::changed);
        signedIn = true;
        user.set(1);
        // Signing in is announced once, not once for dropping the old router and again for making
        // the new one.
        QCOMPARE(spy.count(), 1);
        QVERIFY(holder.state() != first);
        QCOMPARE(holder.state()->location(), QStringLiteral("/workspaces"));
        // The old router need not be gone at once; QTRY_VERIFY runs the event loop while it waits,
        // so a deferred deletion can take place.
        QTRY_VERIFY(first.isNull());

        // Signing out starts again at the sign-in page.
        holder.state()->go(QStringLiteral("/settings"));
        // The router now stands at /settings, so landing on /login shows that the open page was
        // not carried over.
        signedIn = false;
        user.set(2);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(holder.state()->location(), QStringLiteral("/login"));
    }

    // A change that leaves the user signed in (a refreshed token, the ban check finding
    // nothing) keeps the router and the pages the user has open.
    void routerKeptWhileTheIdentityStaysTheSame() {
        StateHolder<int> user(0);
        bool signedIn = true;
        bool banned = false;
        // The third argument describes the user's identity as text, here built from both flags:
        // signed in and not banned gives "1 0", a ban gives "1 1". The holder keeps its router
        // while this text stays equal.
        RouterNotifier holder(
            &user, [&signedIn] { return signedIn; },
            [&] { return QStringLiteral("%1 %2").arg(signedIn).arg(banned); });
        // A plain pointer is enough because the router is expected to live on; after the ban it is
        // compared but not followed.
        AppRouter* router = holder.state();
        // Two pages are opened so that a router made anew would be noticed by its location and
        // page count.
        router->go(QStringLiteral("/settings"));
        router->push(QStringLiteral("/settings/theme"));
        QSignalSpy spy(&holder, &HolderBase::changed);

        // The watched state changes twice while both flags stay untouched, so the identity text is
        // the same and no change is announced.
        user.set(1);
        user.set(2);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(holder.state(), router);
        QCOMPARE(router->location(), QStringLiteral("/settings/theme"));
        QCOMPARE(router->pages().size(), 2);

        // A ban still starts again.
        banned = true;
        // signedIn is still true, so the identity text differs by the ban alone, and the new
        // router starts at /workspaces instead of /login.
        user.set(3);
        QCOMPARE(spy.count(), 1);
        QVERIFY(holder.state() != router);
        QCOMPARE(holder.state()->location(), QStringLiteral("/workspaces"));
    }
};

TOLVANE_TEST_MAIN(RouterTest)
#include "tst_router.moc"
