#include "app/store_problem_notice.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/store_unusable_error.h"
#include "core/platform/ui/qt_file_dialogs.h"
#include "core/providers/theme_provider.h"
#include "core/router/route_table.h"
#include "core/router/ui/root_navigator.h"
#include "core/services/backup_service.h"
#include "core/utils/clock.h"
#include "core/utils/spawn.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/events/providers/event_provider.h"
#include "features/events/screens/event_list_screen.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/sharing_bottom_sheet.h"
#include "features/notes/widgets/toolbar/font_size_button.h"
#include "features/notifications/providers/notification_provider.h"
#include "features/pages/providers/pages_provider.h"
#include "features/settings/screens/setting_screen.h"
#include "features/summaries/providers/summary_provider.h"
#include "features/timelines/providers/timeline_provider.h"
#include "features/timer/providers/timer_provider.h"
#include "features/timings/models/timing_rules.h"
#include "features/timings/providers/timing_provider.h"
#include "features/timings/screens/timing_page.h"
#include "features/timings/widgets/timing/slot_grid.h"
#include "features/timings/widgets/timing/unslotted_area.h"
#include "features/timings/widgets/timing/unslotted_tile.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/invite_dialog.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/settings_ui.h"
#include "shared/widgets/shortcuts_dialog.h"
#include "support/fake_sync_service.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// The two small screens the dialogs open on, side by side: a 1400x900 screen at scale factor 2
// (700x450 to the application) and a 600x500 one. The offscreen platform is given them when the
// tests run on it.
void useSmallScreens() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return;
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"({"screens": [
        {"name": "scale factor 2 on 1400x900", "x": 0, "y": 0, "width": 700, "height": 450},
        {"name": "600x500", "x": 700, "y": 0, "width": 600, "height": 500}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toUtf8());
}

// The rows of a test run in the two small windows: 600x500, and 700x450 (a 1400x900 screen at
// scale factor 2).
void addSmallWindows() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("600x500") << QSize(600, 500);
    QTest::newRow("scale factor 2 on 1400x900") << QSize(700, 450);
}

QScreen* screenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QDialog* shownDialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// What keeps a dialog from being used on its screen: a frame past the screen's available area,
// buttons that cannot be brought wholly into view (scrolled to, where they scroll), and texts cut
// short.
QStringList misfits(QDialog* dialog) {
    QStringList faults;
    const QRect screen = dialog->screen()->availableGeometry();
    if (!screen.contains(dialog->frameGeometry()))
        faults << QStringLiteral("the dialog at %1 leaves the screen %2")
                      .arg(rectText(dialog->frameGeometry()), rectText(screen));
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog))
            continue;
        for (QWidget* w = button->parentWidget(); w && w != dialog; w = w->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                scroll->ensureWidgetVisible(button, 0, 0);
        }
        QCoreApplication::processEvents();
        const QRect shown = button->visibleRegion().boundingRect();
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        if (shown != button->rect() || !screen.contains(onScreen))
            faults << QStringLiteral("\"%1\" shows %2 of %3 at %4")
                          .arg(button->text().isEmpty() ? button->accessibleName() : button->text(),
                               rectText(shown), rectText(button->rect()), rectText(onScreen));
    }
    // Nor is a text squeezed shorter than its lines.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->isVisibleTo(dialog) && label->wordWrap() &&
            label->height() < label->heightForWidth(label->width()))
            faults << QStringLiteral("\"%1\" is cut to %2 px of %3")
                          .arg(label->text().left(40))
                          .arg(label->height())
                          .arg(label->heightForWidth(label->width()));
    }
    return faults;
}

// Opens a dialog with `open` and looks at it once it has settled, then closes it. `open` may run
// the dialog's own loop (returning once the dialog is closed) or return at once.
QStringList misfitsOfDialogFrom(const std::function<void()>& open) {
    QStringList faults{QStringLiteral("no dialog opened")};
    bool looked = false;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog* dialog = shownDialog();
        // Some 300 ms to settle: placed, its frame known.
        if (!dialog || ++ticks < 6)
            return;
        poll.stop();
        faults = misfits(dialog);
        // For looking at, as the screenshots below.
        if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
            dialog->grab().save(QDir(folder).filePath(
                QStringLiteral("dialog-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        looked = true;
        dialog->reject();
    });
    poll.start();
    open();
    (void)QTest::qWaitFor([&looked] { return looked; }, 5000);
    // The question that asked goes on from the event loop once its dialog is answered: let it
    // end here, not after the application is gone.
    QTest::qWait(50);
    return faults;
}

// Switches the interface to `language`; the guard returned switches it back to English.
auto speak(AppFixture& f, const QString& language) {
    f.languageCode.set(language);
    TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
    return qScopeGuard([&f] {
        f.languageCode.set(QStringLiteral("en"));
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
    });
}

QString firstWorkspace(AppFixture& f) {
    auto* workspaces = f.registry.read(workspaceListProvider);
    (void)QTest::qWaitFor([workspaces] { return !workspaces->state().isEmpty(); }, 3000);
    return workspaces->state().isEmpty() ? QString() : workspaces->state().first().id;
}

NoteAddEditPage* openNoteEditor(AppFixture& f) {
    f.navigator()->go(RoutePaths::workspace(firstWorkspace(f)) + QStringLiteral("/note/add"));
    NoteAddEditPage* page = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (page = f.app->findChild<NoteAddEditPage*>()) && page->isVisible() && page->editor(); },
        3000);
    QTest::qWait(300);
    return page;
}

TimingPage* openTimings(AppFixture& f) {
    f.registry.read(selectedWorkspaceTabProvider)->set(6);
    f.navigator()->go(RoutePaths::workspace(firstWorkspace(f)));
    TimingPage* page = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (page = f.app->findChild<TimingPage*>()) && page->isVisible() && page->grid(); }, 3000);
    QTest::qWait(300);
    return page;
}

// A member of that name in the first workspace, as a workspace shared on the server shows one:
// the member filter's chips then take a row of the workspace's height.
void addMember(AppFixture& f, const QString& name) {
    const QString id = QStringLiteral("mem_") + name;
    AppDatabase* db = f.registry.read(databaseProvider);
    if (TestSupport::run(db->getById<WorkspaceMember>(id)))
        return;
    WorkspaceMembersCompanion member;
    member.id = id;
    member.workspaceId = firstWorkspace(f);
    member.userId = QStringLiteral("u_") + name;
    member.userName = name;
    member.role = QStringLiteral("member");
    TestSupport::run(db->insertRow(member));
}

// `count` rows of each list that floats a button over it, in the first workspace (events to come
// and done among them), members, and as many workspaces; once per store.
void seedRows(AppFixture& f, int count) {
    const QString id = firstWorkspace(f);
    auto* events = f.registry.read(eventsProvider);
    TestSupport::run(events->loadEvents(id));
    if (!events->eventsFor(id).isEmpty())
        return;
    const QDateTime now = Clock::current().now();
    for (int i = 1; i <= count; ++i) {
        const QString title = QStringLiteral("Row %1").arg(i);
        const QString event = TestSupport::run(
            events->addEvent(NewEvent{.workspaceId = id, .title = title, .date = now.addDays(i)}));
        if (i % 2 == 0)
            TestSupport::run(events->toggleComplete(id, event));
        TestSupport::run(
            f.registry.read(alarmsProvider)->addAlarm(id, title, QStringLiteral("07:30"), {1}, false, false));
        TestSupport::run(f.registry.read(goalBooksProvider)->addGoalBook(id, title));
        TestSupport::run(f.registry.read(notesProvider)
                             ->addNote(NoteFields{.workspaceId = id,
                                                  .title = title,
                                                  .content = title,
                                                  .deltaJson = QStringLiteral("[{\"insert\":\"x\\n\"}]")}));
        TestSupport::run(f.registry.read(pagesProvider)
                             ->addPage(id, title, QStringLiteral("<p>x</p>"), false, false, std::nullopt));
        TestSupport::run(f.registry.read(timelineProvider)
                             ->addTimeline(TimelineInput{.title = title,
                                                         .timeToSpendIn = QString(),
                                                         .description = QString(),
                                                         .timeExpect = QString(),
                                                         .workspaceId = id}));
        TestSupport::run(f.registry.read(summariesProvider)
                             ->addSummary(SummaryInput{.title = title,
                                                       .importance = QStringLiteral("Standard"),
                                                       .description = title,
                                                       .workspaceId = id}));
        addMember(f, QStringLiteral("member%1").arg(i));
        TestSupport::run(f.registry.read(workspaceListProvider)
                             ->createWorkspace(title, QStringLiteral("#5B4EE8"), std::nullopt,
                                               QStringLiteral("home"), false));
    }
}

// A record of every kind with `title`, in the first workspace, which takes the name too; a member
// of that name; a notification of that title; an active timeline on the timer.
void seedLongTitles(AppFixture& f, const QString& title) {
    const QString id = firstWorkspace(f);
    auto* workspaces = f.registry.read(workspaceListProvider);
    const WorkspaceModel workspace = workspaces->state().first();
    TestSupport::run(workspaces->updateWorkspace(id, title, workspace.color, workspace.description,
                                                 workspace.icon, workspace.isPinned));
    const QDateTime now = Clock::current().now();
    TestSupport::run(
        f.registry.read(eventsProvider)->addEvent(NewEvent{.workspaceId = id, .title = title, .date = now}));
    TestSupport::run(
        f.registry.read(alarmsProvider)->addAlarm(id, title, QStringLiteral("07:30"), {1}, false, false));
    const QString book = TestSupport::run(f.registry.read(goalBooksProvider)->addGoalBook(id, title));
    TestSupport::run(f.registry.read(goalsProvider)->addGoal(book, title));
    TestSupport::run(f.registry.read(notesProvider)
                         ->addNote(NoteFields{.workspaceId = id,
                                              .title = title,
                                              .content = title,
                                              .deltaJson = QStringLiteral("[{\"insert\":\"x\\n\"}]")}));
    TestSupport::run(f.registry.read(pagesProvider)
                         ->addPage(id, title, QStringLiteral("<p>x</p>"), false, false, std::nullopt));
    const QString timeline = TestSupport::run(f.registry.read(timelineProvider)
                                                  ->addTimeline(TimelineInput{.title = title,
                                                                              .timeToSpendIn = QString(),
                                                                              .description = QString(),
                                                                              .timeExpect = QString(),
                                                                              .workspaceId = id}));
    f.registry.read(timerProvider)->addActiveTimeline(id, timeline, title);
    TestSupport::run(f.registry.read(summariesProvider)
                         ->addSummary(SummaryInput{.title = title,
                                                   .importance = QStringLiteral("Standard"),
                                                   .description = title,
                                                   .workspaceId = id}));
    TestSupport::run(f.registry.read(timingsProvider)
                         ->addTiming(NewTiming{
                             .workspaceId = id, .date = TimingRules::dayKey(now.date()), .title = title}));
    WorkspaceMembersCompanion member;
    member.id = QStringLiteral("mem_long");
    member.workspaceId = id;
    member.userId = QStringLiteral("u_long");
    member.userName = title;
    member.role = QStringLiteral("member");
    TestSupport::run(f.registry.read(databaseProvider)->insertRow(member));
    NotificationModel notice;
    notice.id = QStringLiteral("notif_long");
    notice.title = title;
    notice.body = title;
    notice.createdAt = now;
    f.registry.read(notificationsProvider)->addNotification(notice);
    NotificationModel other = notice;
    other.id = QStringLiteral("notif_short");
    other.title = QStringLiteral("Short");
    other.body = QStringLiteral("Body");
    f.registry.read(notificationsProvider)->addNotification(other);
}

// Where a label shows part of `title` cut without an ellipsis, or a row's label or button lies
// past the window's side.
QStringList cutTitles(QWidget* window, const QString& title, const QString& place) {
    QStringList faults;
    const QString start = title.left(12);
    const auto outside = [window](QWidget* w) {
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        return r.left() < 0 || r.right() >= window->width() + 1;
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || !label->text().contains(start))
            continue;
        const QString text = label->text();
        const bool whole =
            text == title && (label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                                : label->sizeHint().width() <= label->width() + 1);
        if (!whole && !text.endsWith(QStringLiteral("…")))
            faults << QStringLiteral("%1: a %2 shows %3 characters of the title in %4 px, with no ellipsis")
                          .arg(place, QString::fromLatin1(label->metaObject()->className()))
                          .arg(text.size())
                          .arg(label->width());
        else if (outside(label))
            faults << QStringLiteral("%1: a %2 with the title lies past the window's side")
                          .arg(place, QString::fromLatin1(label->metaObject()->className()));
    }
    // The rows' own buttons stay in the window ("Mark as read", "⋮").
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || !outside(button))
            continue;
        for (QWidget* w = button->parentWidget(); w && w != window; w = w->parentWidget()) {
            if (w->objectName() == QLatin1String("tabStrip"))
                break;
            if (auto* scroll = qobject_cast<QScrollArea*>(w);
                scroll && scroll->horizontalScrollBar()->isVisible())
                break;
            if (w->parentWidget() == window || !w->parentWidget()) {
                faults << QStringLiteral("%1: \"%2\" lies past the window's side")
                              .arg(place, button->accessibleName().isEmpty() ? button->text()
                                                                             : button->accessibleName());
                break;
            }
        }
    }
    return faults;
}

// The part of `w` its parents let show, in the window's coordinates.
QRect shownPart(QWidget* w, QWidget* window) {
    QRect shown(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return shown & window->rect();
}

// What `w` paints, in its own coordinates: the box around the pixels its text or picture inks
// (those differing from its ground, or not transparent where it leaves its ground unpainted).
QRect paintedPart(QWidget* w) {
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return QRect();
    const QRgb ground = image.pixel(0, 0);
    const bool seeThrough = qAlpha(ground) == 0;
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (seeThrough ? qAlpha(line[x]) == 0 : line[x] == ground)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    if (right < 0)
        return QRect();
    const qreal ratio = image.devicePixelRatio();
    return QRect(QPoint(int(left / ratio), int(top / ratio)),
                 QPoint(int((right + 1) / ratio + 0.999) - 1, int((bottom + 1) / ratio + 0.999) - 1));
}

// Where a floating control (a button, the floating navigation) lies over what another widget
// paints: a text or a picture as its label inks it, or another control, each as the window shows
// it after layout.
QStringList coveredTexts(QWidget* window, const QString& place) {
    QList<QWidget*> covers;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisible() && !w->visibleRegion().isEmpty() &&
            (qobject_cast<QAbstractButton*>(w) || w->objectName() == QLatin1String("floatingBottomNav")))
            covers << w;
    }
    const auto nameOf = [](QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w))
            return label->text().simplified();
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!w->accessibleName().isEmpty() || !button)
            return w->accessibleName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                 : w->accessibleName();
        return button->text();
    };
    QStringList faults;
    for (QWidget* mark : window->findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(mark);
        const bool isLabel = label && (!label->text().trimmed().isEmpty() || !label->pixmap().isNull());
        if (!mark->isVisible() || (!isLabel && !qobject_cast<QAbstractButton*>(mark)))
            continue;
        const QRect shown = shownPart(mark, window);
        if (shown.isEmpty())
            continue;
        const QRect inked = isLabel ? paintedPart(mark) : mark->rect();
        const QRect painted = QRect(mark->mapTo(window, inked.topLeft()), inked.size()) & shown;
        if (painted.isEmpty())
            continue;
        for (QWidget* cover : std::as_const(covers)) {
            if (cover == mark || cover->isAncestorOf(mark) || mark->isAncestorOf(cover))
                continue;
            const QRect over = shownPart(cover, window) & painted;
            if (!over.isEmpty())
                faults << QStringLiteral("%1: \"%2\" covers %3 of \"%4\" at %5")
                              .arg(place, nameOf(cover), rectText(over), nameOf(mark), rectText(painted));
        }
    }
    return faults;
}

// Every kind of dialog the application opens, opened as it opens it.
const QMap<QString, std::function<void(AppFixture&)>>& dialogOpeners() {
    static const QMap<QString, std::function<void(AppFixture&)>> openers{
        {QStringLiteral("question"),
         [](AppFixture& f) {
             const QuestionDialog q = makeQuestion(f.app.get(), QStringLiteral("importDialog"),
                                                   t().importTitle(), t().importDescription().repeated(12));
             (void)TestSupport::run(
                 askYesNo(q.dialog, q.column, DialogChoice{t().cancel(), QStringLiteral("importCancel")},
                          DialogChoice{t().importData(), QStringLiteral("importConfirm")}));
         }},
        {QStringLiteral("import question"),
         [](AppFixture& f) {
             auto* backup = new FakeBackupService;
             backup->picked = {
                 {QStringLiteral("success"), true},
                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("workspaces"), QJsonArray()}}}};
             f.registry.override(backupServiceProvider, static_cast<BackupService*>(backup));
             f.navigator()->go(RoutePaths::settings);
             SettingScreen* settings = nullptr;
             (void)QTest::qWaitFor([&] { return (settings = f.app->findChild<SettingScreen*>()) != nullptr; },
                                   3000);
             if (settings)
                 spawn(settings->_handleImport(), QStringLiteral("import question"));
         }},
        {QStringLiteral("deletion"),
         [](AppFixture& f) {
             (void)confirmAction(f.app.get(), t().deleteEvent(),
                                 t().confirmDeleteEvent(QStringLiteral("Weekly planning ").repeated(120)),
                                 t().cancel(), t().delete_());
         }},
        {QStringLiteral("shortcuts"), [](AppFixture& f) { ShortcutsDialog::showFor(f.app.get()); }},
        {QStringLiteral("invitation"),
         [](AppFixture& f) {
             auto* dialog = new InviteDialog(f.registry, firstWorkspace(f), f.app.get());
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->open();
         }},
        {QStringLiteral("colour picker"),
         [](AppFixture& f) { (new ColorPickerButton(Qt::red, {}, 48, f.app.get()))->_openPicker(); }},
        {QStringLiteral("colour picker with its code"),
         [](AppFixture& f) {
             (new ProColorPicker(f.registry, Qt::red, {}, 32, f.app.get()))->_showColorPickerDialog();
         }},
        {QStringLiteral("timing date"), [](AppFixture& f) { openTimings(f)->openDatePicker(); }},
        {QStringLiteral("note sharing"), [](AppFixture& f) { openNoteEditor(f)->_showSharingSheet(); }},
        {QStringLiteral("note template"),
         [](AppFixture& f) { TestSupport::run(openNoteEditor(f)->_applyTemplate()); }},
        {QStringLiteral("note link"),
         [](AppFixture& f) { openNoteEditor(f)->findChild<QuillToolbar*>()->_showLinkDialog(); }},
        {QStringLiteral("note font size"),
         [](AppFixture& f) { openNoteEditor(f)->findChild<FontSizeButton*>()->click(); }},
        {QStringLiteral("file"),
         [](AppFixture& f) {
             QtFileDialogs files(f.app.get());
             (void)TestSupport::run(files.openFile(t().importTitle(), {QStringLiteral("json")}));
         }},
        {QStringLiteral("store problem"),
         [](AppFixture& f) {
             showStoreProblem(
                 StoreUnusableError(StoreUnusableError::Kind::Unreadable,
                                    QDir::home().filePath(QStringLiteral("Documents/tolvane_db.db")),
                                    QStringLiteral("file is not a database")),
                 f.app.get());
         }},
    };
    return openers;
}
} // namespace

class SmallWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In a small window (600x500, and a 1400x900 screen at scale factor 2, 700x450 to the
    // application) the timings tab gives most of its height to the slot grid: its header and the
    // unslotted timings yield first, the grid scrolls, and the unslotted area's empty text shows
    // whole. The tab itself keeps room enough under the workspace's header.
    void theTimingsGridKeepsMostOfTheHeight_data() { addSmallWindows(); }
    void theTimingsGridKeepsMostOfTheHeight() {
        QFETCH(QSize, window);
        AppFixture f(true, nullptr, window);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        f.registry.read(selectedWorkspaceTabProvider)->set(6);
        f.navigator()->go(RoutePaths::workspace(workspaces->state().first().id));
        TimingPage* page = nullptr;
        QTRY_VERIFY((page = f.app->findChild<TimingPage*>()) && page->isVisible() && page->grid());
        AppDatabase* db = f.registry.read(databaseProvider);
        QTRY_COMPARE(db->operationsInFlight(), 0);
        QTest::qWait(300);
        QScrollArea* body = page->grid()->scrollArea();
        // The grid: its hours and its scrolling slots.
        const int gridHeight = page->grid()->height();
        const int pageHeight = page->height();
        QVERIFY2(
            gridHeight * 2 >= pageHeight,
            qPrintable(QStringLiteral("the grid shows %1 px of the tab's %2 (%3 for the header, %4 for the "
                                      "unslotted area)")
                           .arg(gridHeight)
                           .arg(pageHeight)
                           .arg(page->datePill()->parentWidget()->height())
                           .arg(page->unslottedArea()->height())));
        // The slot rows take a third of the window at least (the workspace's header, tabs and
        // member filter above the tab scroll away rather than squeezing them), and the rest
        // scrolls.
        QVERIFY2(body->viewport()->height() * 3 >= f.app->height(),
                 qPrintable(QStringLiteral("%1 px of slot rows in a window %2 px high")
                                .arg(body->viewport()->height())
                                .arg(f.app->height())));
        QVERIFY(body->widget()->height() <= gridHeight || body->verticalScrollBar()->maximum() > 0);
        QLabel* empty = page->unslottedArea()->emptyLabel();
        QVERIFY(empty->isVisible());
        const int wanted =
            empty->hasHeightForWidth() ? empty->heightForWidth(empty->width()) : empty->sizeHint().height();
        QVERIFY2(empty->height() >= wanted,
                 qPrintable(QStringLiteral("%1 < %2").arg(empty->height()).arg(wanted)));
        // A timing off the grid shows its row whole beneath the area's title.
        auto* timings = f.registry.read(timingsProvider);
        const QString workspaceId = workspaces->state().first().id;
        const QString today = TimingRules::dayKey(Clock::current().now().date());
        const QString timing = TestSupport::run(timings->addTiming(
            NewTiming{.workspaceId = workspaceId, .date = today, .title = QStringLiteral("Read")}));
        const auto removed =
            qScopeGuard([&] { TestSupport::run(timings->deleteTiming(workspaceId, today, timing)); });
        QTRY_VERIFY((page = f.app->findChild<TimingPage*>()) && page->unslottedArea()->tiles().size() == 1);
        QTest::qWait(300);
        // Scrolled into view as far as the tab scrolls.
        if (auto* scroll = f.app->findChild<QScrollArea*>(QStringLiteral("workspaceScroll")))
            scroll->ensureWidgetVisible(page->unslottedArea(), 0, 0);
        QCoreApplication::processEvents();
        UnslottedTile* row = page->unslottedArea()->tiles().first();
        QVERIFY2(row->visibleRegion().boundingRect() == row->rect(),
                 qPrintable(QStringLiteral("the row shows %1 of %2 px in an area %3 px high")
                                .arg(row->visibleRegion().boundingRect().height())
                                .arg(row->height())
                                .arg(page->unslottedArea()->height())));
        // And the grid keeps most of the tab.
        QVERIFY(page->grid()->height() * 2 >= page->height());
        if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
            f.app->grab().save(QDir(folder).filePath(
                QStringLiteral("unslotted-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        // The rows are the timings tab's alone: the notes, opened next, fill the window unscrolled.
        f.registry.read(selectedWorkspaceTabProvider)->set(5);
        auto* workspace = f.app->findChild<QScrollArea*>(QStringLiteral("workspaceScroll"));
        QVERIFY(workspace);
        QTRY_COMPARE(workspace->verticalScrollBar()->maximum(), 0);
    }

    // The strip of tabs is narrower than its chips in a 600 px window: the chosen tab's chip shows
    // whole in it when the workspace opens and when another tab is chosen, at either end of the
    // strip, in a right-to-left language as in a left-to-right one.
    void theChosenTabShowsInTheStrip_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        for (const char* language : {"en", "ar"}) {
            for (const int tab : {0, 5, workspaceTabCount - 1})
                QTest::addRow("%s, tab %d", language, tab) << QString::fromLatin1(language) << tab;
        }
    }
    void theChosenTabShowsInTheStrip() {
        QFETCH(QString, language);
        QFETCH(int, tab);
        AppFixture f(true, nullptr, QSize(600, 500));
        const auto english = speak(f, language);
        f.registry.read(selectedWorkspaceTabProvider)->set(tab);
        f.navigator()->go(RoutePaths::workspace(firstWorkspace(f)));
        QScrollArea* strip = nullptr;
        QTRY_VERIFY((strip = f.app->findChild<QScrollArea*>(QStringLiteral("tabStrip"))) &&
                    strip->isVisible());
        QTest::qWait(300);
        QCOMPARE(strip->isRightToLeft(), language == QLatin1String("ar"));
        const QList<QPushButton*> chips =
            strip->widget()->findChildren<QPushButton*>(QStringLiteral("tabChip"));
        QCOMPARE(chips.size(), workspaceTabCount);
        QVERIFY(strip->horizontalScrollBar()->maximum() > 0);
        const auto shown = [strip](QPushButton* chip) {
            const QRect place(chip->mapTo(strip->viewport(), QPoint(0, 0)), chip->size());
            return strip->viewport()->rect().contains(place)
                       ? QString()
                       : QStringLiteral("\"%1\" at %2 in a strip %3 px wide")
                             .arg(chip->accessibleName(), rectText(place))
                             .arg(strip->viewport()->width());
        };
        QVERIFY2(shown(chips.at(tab)).isEmpty(), qPrintable(shown(chips.at(tab))));
        // A tab at the strip's other end, chosen as a click chooses it.
        const int other = tab < workspaceTabCount / 2 ? workspaceTabCount - 1 : 0;
        chips.at(other)->click();
        QTest::qWait(100);
        QVERIFY2(shown(chips.at(other)).isEmpty(), qPrintable(shown(chips.at(other))));
        // By keys: the focus moved along the strip, chip by chip, back to the first end keeps the
        // focused chip in view.
        chips.at(other)->setFocus(Qt::TabFocusReason);
        const int step = other == 0 ? 1 : -1;
        const bool rightToLeft = strip->isRightToLeft();
        const Qt::Key towardsHigher = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key towardsLower = rightToLeft ? Qt::Key_Right : Qt::Key_Left;
        for (int i = other + step; i >= 0 && i < workspaceTabCount; i += step) {
            QTest::keyClick(QApplication::focusWidget(), step > 0 ? towardsHigher : towardsLower);
            QCOMPARE(QApplication::focusWidget(), chips.at(i));
            QVERIFY2(shown(chips.at(i)).isEmpty(), qPrintable(shown(chips.at(i))));
        }
    }

    // At scale factor 2 on a 1400x900 screen (700x450 to the application) the note editor keeps
    // room to write, some ten lines of its text, rather than squeezing the paper between the
    // toolbar and the bottom bar: what does not fit in the window scrolls.
    void theNoteEditorKeepsRoomToWrite() {
        AppFixture f(true, nullptr, QSize(700, 450));
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        f.navigator()->go(RoutePaths::workspace(workspaces->state().first().id) +
                          QStringLiteral("/note/add"));
        NoteAddEditPage* page = nullptr;
        QTRY_VERIFY((page = f.app->findChild<NoteAddEditPage*>()) && page->isVisible() && page->editor());
        QTest::qWait(300);
        NoteTextEdit* editor = page->editor();
        const int lines =
            editor->viewport()->height() / QFontMetrics(editor->document()->defaultFont()).lineSpacing();
        QVERIFY2(lines >= 10, qPrintable(QStringLiteral("%1 lines in view").arg(lines)));
        // The window stays as small as the screen: the editor scrolls, it does not push it taller.
        QCOMPARE(f.app->height(), 450);
    }

    // In a small window the floating buttons (a list's "+", the floating navigation) cover
    // nothing painted: the text of an empty list, and the last row of a list scrolled to its end,
    // on every tab (the events both Upcoming and Completed), the members' page and the
    // workspaces' list, with the member filter shown, at 600x500 and at scale factor 2 on
    // 1400x900 (700x450 to the application). The empty lists are looked at first: the rows are
    // added to the store for good.
    void floatingButtonsCoverNothing_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("rows");
        for (const bool rows : {false, true}) {
            QTest::addRow("600x500, %s", rows ? "last rows" : "empty lists") << QSize(600, 500) << rows;
            QTest::addRow("scale factor 2 on 1400x900, %s", rows ? "last rows" : "empty lists")
                << QSize(700, 450) << rows;
        }
    }
    void floatingButtonsCoverNothing() {
        QFETCH(QSize, window);
        QFETCH(bool, rows);
        AppFixture f(true, nullptr, window);
        const QString workspace = RoutePaths::workspace(firstWorkspace(f));
        addMember(f, QStringLiteral("demo"));
        if (rows)
            seedRows(f, 8);
        QStringList faults;
        const auto look = [&](const QString& place) {
            // Once the screen has read what it shows (no busy ring left).
            (void)QTest::qWaitFor(
                [&f] {
                    const QList<QProgressBar*> rings = f.app->findChildren<QProgressBar*>();
                    return std::none_of(rings.cbegin(), rings.cend(),
                                        [](QProgressBar* ring) { return ring->isVisible(); });
                },
                3000);
            QTest::qWait(300);
            // Each list at its end, the page around it first: lists build the rows that come
            // into view.
            for (int pass = 0; rows && pass < 3; ++pass) {
                for (QAbstractScrollArea* area : f.app->findChildren<QAbstractScrollArea*>()) {
                    if (area->isVisible())
                        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                }
                QTest::qWait(150);
            }
            faults << coveredTexts(f.app.get(), place);
            // For looking at, as the screenshots below.
            if (const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS"); !folder.isEmpty())
                f.app->grab().save(
                    QDir(folder).filePath(QStringLiteral("covered-%1-%2.png")
                                              .arg(QString::fromLatin1(QTest::currentDataTag()), place)
                                              .replace(QLatin1Char(' '), QLatin1Char('_'))
                                              .replace(QLatin1Char(','), QLatin1Char('_'))));
        };
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            look(QStringLiteral("tab %1").arg(tab));
            if (WorkspaceTab(tab) != WorkspaceTab::Events)
                continue;
            f.app->findChild<EventListScreen*>()->completedChip()->click();
            look(QStringLiteral("completed events"));
        }
        f.navigator()->go(workspace + QStringLiteral("/members"));
        look(QStringLiteral("members"));
        f.navigator()->go(RoutePaths::workspaces);
        look(QStringLiteral("workspaces"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A long title, of words or of one word, ends in "…" wherever a row or a page shows it, and
    // the rows keep their buttons in the window (a notification of such a title, a member of such
    // a name).
    void longTitlesEndInAnEllipsis_data() {
        QTest::addColumn<QString>("title");
        QTest::newRow("words") << QStringLiteral("Quarterly planning review ").repeated(7).trimmed();
        QTest::newRow("one word") << QStringLiteral("Quarterlyplanningreview").repeated(8);
    }
    void longTitlesEndInAnEllipsis() {
        QFETCH(QString, title);
        AppFixture f(true, nullptr, QSize(600, 500));
        seedLongTitles(f, title);
        const QString workspace = RoutePaths::workspace(firstWorkspace(f));
        QStringList faults;
        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        const auto look = [&](const QString& place) {
            QTest::qWait(400);
            faults << cutTitles(f.app.get(), title, place);
            // For looking at, as the screenshots below.
            if (!folder.isEmpty())
                f.app->grab().save(QDir(folder).filePath(
                    QStringLiteral("long-%1-%2.png")
                        .arg(QString::fromLatin1(QTest::currentDataTag()),
                             QString(place).replace(QLatin1Char('/'), QLatin1Char('_')))));
        };
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            look(QStringLiteral("tab %1").arg(tab));
        }
        for (const QString& place : {RoutePaths::workspaces, QStringLiteral("/notifications"),
                                     workspace + QStringLiteral("/members")}) {
            f.navigator()->go(place);
            look(place);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // In a window too narrow for the navigation rail, a page that shows no navigation bar has a
    // back arrow of its own a mouse user can see and click: no page is left by the keyboard alone.
    void everyPageWithoutNavigationLeadsBack() {
        AppFixture f(true, nullptr, QSize(600, 500));
        const QString workspace = RoutePaths::workspace(firstWorkspace(f));
        const auto shownArrow = [&f]() -> QAbstractButton* {
            for (QAbstractButton* button : f.app->findChildren<QAbstractButton*>()) {
                if (button->property(RootNavigator::kBackActionProperty).toBool() && button->isVisible() &&
                    button->isEnabled() && !button->visibleRegion().isEmpty())
                    return button;
            }
            return nullptr;
        };
        QStringList faults;
        for (const QString& place :
             {QStringLiteral("/notifications"), QStringLiteral("/newsletters"),
              RoutePaths::settings + QStringLiteral("/theme"),
              RoutePaths::settings + QStringLiteral("/languages"),
              RoutePaths::settings + QStringLiteral("/account"),
              RoutePaths::settings + QStringLiteral("/devices"), workspace + QStringLiteral("/members")}) {
            // Opened over the settings, as from their list.
            f.navigator()->go(RoutePaths::settings);
            f.navigator()->push(place);
            if (!QTest::qWaitFor([&] { return shownArrow() != nullptr; }, 3000)) {
                faults << place + QStringLiteral(": no back arrow in view");
                continue;
            }
            QTest::mouseClick(shownArrow(), Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return f.navigator()->location() != place; }, 3000))
                faults << place + QStringLiteral(": the back arrow left nothing");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Every dialog of the application opened over the window, maximised on a small screen, lies
    // within the screen's available area, and every button in it can be brought into view (the
    // content scrolls where the screen is too small for it).
    void everyDialogFitsTheScreen_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("dialog");
        for (const char* screen : {"scale factor 2 on 1400x900", "600x500"}) {
            for (const QString& dialog : dialogOpeners().keys())
                QTest::addRow("%s, %s", screen, qPrintable(dialog)) << QString::fromLatin1(screen) << dialog;
        }
    }
    void everyDialogFitsTheScreen() {
        QFETCH(QString, screen);
        QFETCH(QString, dialog);
        QScreen* small = screenNamed(screen);
        if (!small)
            QSKIP("the small screens are given to the offscreen platform only");
        AppFixture f(true, nullptr, small->size());
        f.app->setScreen(small);
        f.app->showMaximized();
        QTest::qWait(100);
        const QStringList faults = misfitsOfDialogFrom([&f, &dialog] { dialogOpeners().value(dialog)(f); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A question opened after the language changed while the application runs lays its texts out
    // in the new language, on the small screens as on a large one: each wraps to fit, none is cut.
    void questionsFitAfterALanguageSwitch_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dialog");
        for (const char* screen : {"", "scale factor 2 on 1400x900", "600x500"}) {
            for (const char* language : {"es", "ar"}) {
                for (const char* dialog : {"import question", "deletion"})
                    QTest::addRow("%s %s, %s", screen, language, dialog)
                        << QString::fromLatin1(screen) << QString::fromLatin1(language)
                        << QString::fromLatin1(dialog);
            }
        }
    }
    void questionsFitAfterALanguageSwitch() {
        QFETCH(QString, screen);
        QFETCH(QString, language);
        QFETCH(QString, dialog);
        QScreen* small = screen.isEmpty() ? nullptr : screenNamed(screen);
        if (!screen.isEmpty() && !small)
            QSKIP("the small screens are given to the offscreen platform only");
        AppFixture f(true, nullptr, small ? small->size() : QSize(1280, 800));
        if (small) {
            f.app->setScreen(small);
            f.app->showMaximized();
        }
        f.navigator()->go(RoutePaths::settings);
        QTest::qWait(200);
        const auto english = speak(f, language);
        QTest::qWait(200);
        const QStringList faults = misfitsOfDialogFrom([&f, &dialog] { dialogOpeners().value(dialog)(f); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // For looking at: every main screen in a light palette and a dark one, in English and in
    // Arabic (right to left), at 600x500, or at 700x450 when run with QT_SCALE_FACTOR=2 on a
    // 1400x900 screen; written to $TOLVANE_SCREENSHOTS. $TOLVANE_SCREENSHOT_PALETTES (ids with
    // commas between) takes other palettes.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("palette");
        QStringList palettes =
            qEnvironmentVariable("TOLVANE_SCREENSHOT_PALETTES").split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (palettes.isEmpty())
            palettes = {QStringLiteral("golden"), QStringLiteral("arctic")};
        for (const char* language : {"en", "ar"}) {
            for (const QString& palette : std::as_const(palettes))
                QTest::addRow("%s-%s", language, qPrintable(palette))
                    << QString::fromLatin1(language) << palette;
        }
    }
    void screenshots() {
        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        QFETCH(QString, language);
        QFETCH(QString, palette);
        const bool doubled = qgetenv("QT_SCALE_FACTOR") == "2";
        AppFixture f(true, nullptr, doubled ? QSize(700, 450) : QSize(600, 500));
        const auto english = speak(f, language);
        f.registry.read(currentPaletteIdProvider)->set(palette);
        const QString workspace = RoutePaths::workspace(firstWorkspace(f));
        const QString prefix =
            QStringLiteral("%1-%2-%3-")
                .arg(doubled ? QStringLiteral("x2") : QStringLiteral("600x500"), language, palette);
        const auto shoot = [&](const QString& name) {
            QTest::qWait(400);
            QVERIFY(f.app->grab().save(QDir(folder).filePath(prefix + name + QStringLiteral(".png"))));
        };
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(workspace);
            shoot(QStringLiteral("tab%1").arg(tab, 2, 10, QLatin1Char('0')));
            // The tab scrolled into view under the workspace's header.
            if (auto* scroll = f.app->findChild<QScrollArea*>(QStringLiteral("workspaceScroll"));
                scroll && scroll->verticalScrollBar()->maximum() > 0) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                shoot(QStringLiteral("tab%1-scrolled").arg(tab, 2, 10, QLatin1Char('0')));
            }
        }
        for (const QString& place :
             {RoutePaths::workspaces, RoutePaths::settings, RoutePaths::settings + QStringLiteral("/theme"),
              RoutePaths::settings + QStringLiteral("/languages"),
              RoutePaths::settings + QStringLiteral("/account"),
              RoutePaths::settings + QStringLiteral("/devices"), RoutePaths::analytics, RoutePaths::community,
              QStringLiteral("/notifications"), workspace + QStringLiteral("/note/add"),
              workspace + QStringLiteral("/page/add"), workspace + QStringLiteral("/goal/add"),
              workspace + QStringLiteral("/timing/add"), workspace + QStringLiteral("/event/add"),
              workspace + QStringLiteral("/alarm/add")}) {
            f.navigator()->go(place);
            shoot(QString(place)
                      .replace(workspace, QStringLiteral("/ws"))
                      .mid(1)
                      .replace(QLatin1Char('/'), QLatin1Char('-')));
        }
    }
};

QTEST_MAIN_WRAPPER(SmallWindowsTest, TestSupport::prepareProcess(); useSmallScreens(); QTEST_MAIN_SETUP())
#include "tst_small_windows.moc"
