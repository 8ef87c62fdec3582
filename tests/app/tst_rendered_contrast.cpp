#include "app/theme_cross_fade.h"
#include "core/database/database_provider.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/utils/clock.h"
#include "features/community/providers/public_content_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"
#include "support/ui/painted_contrast.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QJsonObject>
#include <QPushButton>
#include <QSet>
#include <algorithm>

namespace {
// Custom themes as users make them: the editor's default colours with "Dark theme" ticked, and a
// dark page whose text was picked for a light one.
const QList<CustomPaletteSource>& customThemes() {
    static const QList<CustomPaletteSource> themes = {
        {QStringLiteral("plain"),
         QStringLiteral("Plain"),
         {{QStringLiteral("color-primary-700"), QStringLiteral("#7286d3")},
          {QStringLiteral("color-primary-600"), QStringLiteral("#8ea7e9")},
          {QStringLiteral("color-primary-500"), QStringLiteral("#b4c6f2")},
          {QStringLiteral("color-primary-300"), QStringLiteral("#d0ddf7")},
          {QStringLiteral("color-primary-100"), QStringLiteral("#e8eefc")},
          {QStringLiteral("color-text-primary"), QStringLiteral("#4a4a4a")},
          {QStringLiteral("color-surface-muted"), QStringLiteral("#f0f0f0")},
          {QStringLiteral("color-success"), QStringLiteral("#059669")},
          {QStringLiteral("color-warning"), QStringLiteral("#f97316")},
          {QStringLiteral("color-error"), QStringLiteral("#dc2626")},
          {QStringLiteral("color-info"), QStringLiteral("#1d4ed8")},
          {QStringLiteral("color-link"), QStringLiteral("#1d4ed8")},
          {QStringLiteral("color-link-hover"), QStringLiteral("#112e7e")}}},
        {QStringLiteral("night"),
         QStringLiteral("Night"),
         {{QStringLiteral("color-primary-700"), QStringLiteral("#120a2a")},
          {QStringLiteral("color-primary-600"), QStringLiteral("#1e1440")},
          {QStringLiteral("color-primary-500"), QStringLiteral("#2c205a")},
          {QStringLiteral("color-primary-300"), QStringLiteral("#4a3a8a")},
          {QStringLiteral("color-primary-100"), QStringLiteral("#c4b7ff")},
          {QStringLiteral("color-surface"), QStringLiteral("#1a1036")},
          {QStringLiteral("color-text-primary"), QStringLiteral("#4a4a4a")}}},
    };
    return themes;
}

QStringList paletteIds() {
    QStringList ids;
    Registry registry;
    auto* palettes = registry.read(allPalettesProvider);
    TestSupport::run(palettes->reload());
    for (const ThemePalette& palette : palettes->palettes())
        ids << palette.id;
    for (const CustomPaletteSource& theme : customThemes())
        ids << QStringLiteral("custom_") + theme.id;
    return ids;
}

// What this test still lets pass, each with its reason: marks drawn by parts it does not judge,
// listed by the class or object name of the widget that paints them (or one of its parents).
// Everything else on every screen is held to 4.5:1 (3:1 large text and icons).
struct Allowed {
    const char* widget;
    const char* reason;
};
const Allowed kAllowed[] = {
    {"QuillToolbar", "the note editor's toolbar keeps its own colours (the editor's internals)"},
    {"StyleButton", "the note editor's toolbar keeps its own colours (the editor's internals)"},
    {"NoteEditorView", "the note editor keeps its own colours (the editor's internals)"},
    {"CommunityPostCard", "the community feed's cards: their dates, counts and excerpts are next"},
    {"ThemedSvgIcon", "icons of the icon style sets are drawn in the style's own colours"},
    {"HtmlSourceField", "the line numbers of the page's source field"},
    {"ProColorPicker", "the mark on a colour the user picked"},
    {"QLineEdit", "the hint of an empty field (the toolkit's hint colour is checked on the palettes)"},
    {"QPlainTextEdit", "the hint of an empty field (the toolkit's hint colour is checked on the palettes)"},
};

bool allowed(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        for (const Allowed& entry : kAllowed) {
            const QLatin1String name(entry.widget);
            if (widget->objectName() == name || QLatin1String(widget->metaObject()->className()) == name)
                return true;
        }
    }
    return false;
}

struct Seeded {
    QString workspaceId;
    QString whitePageId;
};

// A few records of each kind, an event of today among them, and pages: one that paints its own
// white page, a public one and an empty one.
Seeded seed(Registry& registry) {
    auto* workspaces = registry.read(workspaceListProvider);
    if (!QTest::qWaitFor([workspaces] { return !workspaces->state().isEmpty(); }, 5000))
        return {};
    Seeded seeded{workspaces->state().first().id, {}};
    const QString& id = seeded.workspaceId;
    auto* books = registry.read(goalBooksProvider);
    auto* events = registry.read(eventsProvider);
    auto* notes = registry.read(notesProvider);
    auto* pages = registry.read(pagesProvider);
    // An event of today, which carries its "Today" badge, a weekly one and a done one.
    TestSupport::run(events->addEvent(
        NewEvent{.workspaceId = id, .title = QStringLiteral("Event today"), .date = Clock::current().now()}));
    TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                               .title = QStringLiteral("Weekly event"),
                                               .date = Clock::current().now().addDays(5),
                                               .recurrence = QStringLiteral("weekly")}));
    const QString done =
        TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                                   .title = QStringLiteral("Done event"),
                                                   .date = Clock::current().now().addDays(-1)}));
    TestSupport::run(events->toggleComplete(id, done));
    for (int i = 1; i <= 3; ++i) {
        TestSupport::run(books->addGoalBook(id, QStringLiteral("Goal book %1").arg(i)));
        TestSupport::run(events->addEvent(NewEvent{.workspaceId = id,
                                                   .title = QStringLiteral("Event %1").arg(i),
                                                   .date = Clock::current().now().addDays(i)}));
        TestSupport::run(
            notes->addNote(NoteFields{.workspaceId = id,
                                      .title = QStringLiteral("Note %1").arg(i),
                                      .content = QStringLiteral("Some words\n"),
                                      .deltaJson = QStringLiteral("[{\"insert\":\"Some words\\n\"}]")}));
    }
    seeded.whitePageId = TestSupport::run(pages->addPage(
        id, QStringLiteral("Team handbook"),
        QStringLiteral(
            "<style>body { background: #ffffff; }</style><h1>Handbook</h1><p>How we work together.</p>"),
        false, false, std::nullopt));
    TestSupport::run(pages->addPage(id, QStringLiteral("Open roadmap"),
                                    QStringLiteral("<h2>Roadmap</h2><p>Next: the launch.</p>"), true, false,
                                    std::nullopt));
    TestSupport::run(
        pages->addPage(id, QStringLiteral("Blank draft"), QString(), false, false, std::nullopt));
    return seeded;
}
} // namespace

class RenderedContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every main screen as painted, in every palette and in custom themes: each run of text reads
    // at least 4.5:1 (large text 3:1) and each icon 3:1 on the colour painted under it.
    void everyScreenReadsAsPainted_data() {
        QTest::addColumn<QString>("palette");
        for (const QString& id : paletteIds())
            QTest::newRow(qPrintable(id)) << id;
    }
    void everyScreenReadsAsPainted() {
        QFETCH(QString, palette);
        ApiFixture server;
        server.server.setPublicContent(
            QStringLiteral("note"), QStringLiteral("n1"),
            QJsonObject{
                {QStringLiteral("title"), QStringLiteral("Weekly")},
                {QStringLiteral("html"), QStringLiteral("<h2>Monday</h2><p>Pick three things and finish "
                                                        "them.</p><p>Then rest.</p>")}});
        AppFixture f(true);
        f.registry.override(
            publicNoteProvider(QStringLiteral("n1")),
            new PublicContentNotifier(server.api.get(), QStringLiteral("n1"), QStringLiteral("note")));
        auto* palettes = f.registry.read(allPalettesProvider);
        palettes->setCustomThemes(customThemes());
        QTRY_VERIFY(palettes->hasValue() && palettes->palettes().size() >= 10);
        f.registry.read(currentPaletteIdProvider)->set(palette);
        // The change of palette cross-fades from the last one.
        QTest::qWait(ThemeCrossFade::durationMs + 200);
        const Seeded seeded = seed(f.registry);
        QVERIFY(!seeded.workspaceId.isEmpty());
        const QString workspace = RoutePaths::workspace(seeded.workspaceId);

        QStringList places = {RoutePaths::workspaces,
                              workspace + QStringLiteral("/members"),
                              workspace + QStringLiteral("/page/") + seeded.whitePageId,
                              QStringLiteral("/community/note/n1"),
                              RoutePaths::settings,
                              QStringLiteral("/settings/theme"),
                              QStringLiteral("/settings/languages"),
                              QStringLiteral("/settings/account"),
                              RoutePaths::analytics,
                              RoutePaths::community,
                              QStringLiteral("/notifications")};
        for (const char* editor : {"note/add", "goal/add", "event/add", "page/add", "edit"})
            places << workspace + QLatin1Char('/') + QString::fromLatin1(editor);

        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        QStringList low;
        QSet<QString> seen;
        AppDatabase* db = f.registry.read(databaseProvider);
        const auto look = [&](const QString& where) {
            (void)QTest::qWaitFor([db] { return db->operationsInFlight() == 0; }, 2000);
            // The pages slide and fade in on the toolkit's animation timers, the cards of a list
            // one after the other; on a busy machine they end later, and the marks are read once
            // every entrance has ended (an endless one, a busy indicator, is not waited for).
            QTest::qWait(450);
            (void)QTest::qWaitFor(
                [&f] {
                    const auto animations = f.app->findChildren<QAbstractAnimation*>();
                    return std::none_of(animations.begin(), animations.end(), [](QAbstractAnimation* a) {
                        return a->state() == QAbstractAnimation::Running && a->loopCount() != -1;
                    });
                },
                5000);
            if (!folder.isEmpty())
                f.app->grab().save(QDir(folder).filePath(
                    QStringLiteral("contrast-%1-%2.png")
                        .arg(palette, QString(where).replace(QLatin1Char('/'), QLatin1Char('_')))));
            // For the figures of a report: every mark measured, with its ratio.
            if (qEnvironmentVariableIsSet("TOLVANE_CONTRAST_REPORT")) {
                for (const ContrastFinding& finding : measuredMarks(f.app.get()))
                    qInfo().noquote() << palette << where << finding.describe();
            }
            for (const ContrastFinding& finding : lowContrastMarks(f.app.get())) {
                if (allowed(finding.mark.widget))
                    continue;
                const QString key = finding.mark.text + finding.mark.widget->metaObject()->className() +
                                    finding.shown.name() + finding.ground.name();
                if (!seen.contains(key)) {
                    seen.insert(key);
                    low << where + QStringLiteral(": ") + finding.describe();
                }
            }
        };
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            look(QStringLiteral("tab %1").arg(tab));
            // The done event shows under the events' Completed filter.
            if (tab == int(WorkspaceTab::Events)) {
                auto* events = f.app->findChild<EventListScreen*>();
                QVERIFY(events);
                events->completedChip()->click();
                look(QStringLiteral("completed events"));
            }
        }
        for (const QString& place : places) {
            f.navigator()->go(place);
            look(place.startsWith(workspace) ? place.mid(workspace.size()) : place);
        }
        for (const QString& line : low)
            qWarning().noquote() << palette << line;
        QVERIFY2(low.isEmpty(),
                 qPrintable(QStringLiteral("%1 marks read too faintly (listed above)").arg(low.size())));
    }
};

TOLVANE_TEST_MAIN(RenderedContrastTest)
#include "tst_rendered_contrast.moc"
