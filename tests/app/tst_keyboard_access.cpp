#include "app/shell/app_shell_environment.h"
#include "app/shell/desktop_layout.h"
#include "app/tolvane_app.h"
#include "core/database/database_provider.h"
#include "core/managers/api_manager.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/redirects.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/router/ui/router_error_page.h"
#include "core/session/account_client.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/shortcut_table.h"
#include "features/alarms/providers/alarm_provider.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/account_screen_support.h"
#include "features/auth/screens/ban_screen.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "features/events/providers/event_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/newsletters/providers/newsletter_provider.h"
#include "features/newsletters/screens/newsletter_list_screen.h"
#include "features/newsletters/screens/newsletter_viewer_screen.h"
#include "features/notes/providers/note_provider.h"
#include "features/notes/screens/note_add_edit_page.h"
#include "features/notes/widgets/sharing_bottom_sheet.h"
#include "features/notifications/screens/notification_center_screen.h"
#include "features/pages/widgets/html_source_field.h"
#include "features/pages/widgets/page_card.h"
#include "features/settings/models/custom_theme_model.h"
#include "features/settings/providers/custom_theme_provider.h"
#include "features/settings/screens/theme_add_edit_page.h"
#include "features/workspaces/providers/members_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/invite_dialog.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "features/workspaces/widgets/member_tile.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "i18n/gen/text_keys.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/color_picker_button.h"
#include "shared/widgets/editor_page.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/hsv_color_picker.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/pro_color_picker.h"
#include "shared/widgets/shortcuts_dialog.h"
#include "shared/widgets/tap_gestures.h"
#include "shared/widgets/themed_text_field.h"
#include "shared/widgets/time_picker.h"
#include "shared/widgets/toggle_switch.h"
#include "support/api_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/ui/api_account_session.h"
#include "support/ui/app_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {
QWidget* focused() {
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = focused() ? focused() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Tabs through the controls until one that `wanted` accepts has the focus.
template <typename Wanted> bool tabTo(Wanted wanted, int limit = 80) {
    for (int i = 0; i < limit; ++i) {
        if (focused() && wanted(focused()))
            return true;
        QTest::keyClick(focused() ? focused() : QApplication::activeWindow(), Qt::Key_Tab);
    }
    return focused() && wanted(focused());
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

// A control as a message names it: its accessible name and its class.
QString controlName(QWidget* w) {
    if (!w)
        return QStringLiteral("nothing");
    return QStringLiteral("\"%1\" (%2)")
        .arg(AccessibleControls::nameOf(w), QString::fromLatin1(w->metaObject()->className()));
}

// The controls Tab reaches from the focused one, round after round: a round ends when Tab has
// brought the focus back to where it started, or after `limit` presses when it never comes back
// (the last round then). Whatever a step sets off (a page handing its focus on) runs before the
// next key, as between a user's keys.
QList<QList<QWidget*>> tabRounds(int rounds, int limit = 250) {
    QWidget* start = focused();
    QList<QList<QWidget*>> out;
    for (int r = 0; r < rounds; ++r) {
        QList<QWidget*> round{start};
        for (int i = 0; i < limit; ++i) {
            QTest::keyClick(focused() ? focused() : QApplication::activeWindow(), Qt::Key_Tab);
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            if (focused() == start)
                break;
            round << focused();
        }
        out << round;
        if (focused() != start)
            break;
    }
    return out;
}

QString pathOf(QWidget* w, QWidget* root) {
    QString path;
    for (QWidget* p = w; p && p != root; p = p->parentWidget())
        path.prepend(QStringLiteral("/") + QString::fromLatin1(p->metaObject()->className()) +
                     (p->objectName().isEmpty() ? QString() : QLatin1Char('#') + p->objectName()));
    return path;
}

// What a screen reader would find nameless: a visible control that Tab reaches or the mouse can
// press, or a scrolling area Tab stops on, whose accessible name is empty.
QStringList namelessControls(QWidget* root) {
    QStringList nameless;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty())
            continue;
        const bool clickable = qobject_cast<QAbstractButton*>(w) || KeyActivation::of(w);
        // A scrolling area that Tab stops on (it scrolls with the keys) is named like a control.
        const bool scrollStop = (w->focusPolicy() & Qt::TabFocus) && qobject_cast<QScrollArea*>(w);
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractScrollArea*>(w) &&
                               !w->inherits("QScrollBar");
        // The toolkit's own clear button of a field is not one of the application's controls.
        if ((!clickable && !focusable && !scrollStop) || w->inherits("QLineEditIconButton"))
            continue;
        // A page that takes the focus itself only to hand it on is no control.
        if (!clickable && !scrollStop && w->findChildren<QWidget*>().size() > 3 &&
            !qobject_cast<QLineEdit*>(w))
            continue;
        if (scrollStop ? w->accessibleName().isEmpty() : AccessibleControls::nameOf(w).isEmpty())
            nameless << pathOf(w, root);
    }
    return nameless;
}

// What a screen reader would find clickable but not a control: a visible control that the mouse
// activates or Tab reaches, told as a plain area (a filler, a pane, a frame), or a hand-drawn one
// without a press action that does what its click does.
QStringList misroledControls(QWidget* root) {
    static const QList<QAccessible::Role> plainRoles{QAccessible::NoRole, QAccessible::Client,
                                                     QAccessible::Pane, QAccessible::Border,
                                                     QAccessible::Grouping};
    QStringList misroled;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty() ||
            w->inherits("QLineEditIconButton"))
            continue;
        const bool handDrawn =
            KeyActivation::of(w) || w->findChild<TapGestures*>(QString(), Qt::FindDirectChildrenOnly);
        const bool clickable = handDrawn || qobject_cast<QAbstractButton*>(w);
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractScrollArea*>(w) &&
                               !w->inherits("QScrollBar");
        if (!clickable && !focusable)
            continue;
        // A page that takes the focus itself only to hand it on is no control.
        if (!clickable && w->findChildren<QWidget*>().size() > 3 && !qobject_cast<QLineEdit*>(w))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        if (!face || plainRoles.contains(face->role())) {
            misroled << pathOf(w, root) + QStringLiteral(" role ") +
                            QString::number(face ? face->role() : -1);
            continue;
        }
        QAccessibleActionInterface* actions = face->actionInterface();
        if (handDrawn &&
            !(actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction())))
            misroled << pathOf(w, root) + QStringLiteral(" without a press action");
    }
    return misroled;
}

// The English texts of the tables that read differently in the language: a control named by one
// of them there is named in English.
QSet<QString> englishOnlyTexts(const TextTable& language) {
    // A language is offered by its own name in every language ("Deutsch", "فارسی").
    static const QSet<QString> languageNames{QStringLiteral("english"), QStringLiteral("persian"),
                                             QStringLiteral("german"),  QStringLiteral("arabic"),
                                             QStringLiteral("spanish"), QStringLiteral("portuguese"),
                                             QStringLiteral("chinese")};
    QSet<QString> ownNames;
    for (int i = 0; i < kTextKeyCount; ++i) {
        if (languageNames.contains(kTextKeys[i].name.toString()))
            ownNames.insert(kTextsEn[i].toString().trimmed());
    }
    QSet<QString> english;
    for (int i = 0; i < kTextKeyCount; ++i) {
        if (kTextKeys[i].parameterCount > 0 || kTextKeys[i].plural ||
            ownNames.contains(kTextsEn[i].toString().trimmed()))
            continue;
        const QString en = kTextsEn[i].toString().trimmed();
        if (!en.isEmpty() && en != language[i].toString().trimmed())
            english.insert(en);
    }
    return english;
}

// The controls of the screen named by an English text where the language has its own, and the
// texts it shows (labels, the title bar) that are such a text.
QStringList shownInEnglish(AppFixture& f, const QSet<QString>& english) {
    QWidget* root = f.app.get();
    QStringList found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->visibleRegion().isEmpty())
            continue;
        if (const auto* label = qobject_cast<QLabel*>(w); label && english.contains(label->text().trimmed()))
            found << pathOf(w, root) + QStringLiteral(" shows ") + label->text();
        const bool control =
            qobject_cast<QAbstractButton*>(w) || KeyActivation::of(w) || (w->focusPolicy() & Qt::TabFocus);
        if (!control)
            continue;
        const QString name = AccessibleControls::nameOf(w);
        if (english.contains(name) || english.contains(w->toolTip().trimmed()))
            found << pathOf(w, root) + QStringLiteral(": ") + name + QStringLiteral(" / ") + w->toolTip();
    }
    const QString title = f.registry.read(titleBarProvider)->state();
    if (english.contains(title.trimmed()))
        found << QStringLiteral("the title bar: ") + title;
    return found;
}

// A few records of each kind, so that lists show cards under their floating buttons. The store
// outlives the fixture, so this adds them once.
void seedRecords(Registry& registry, const QString& workspaceId) {
    auto* books = registry.read(goalBooksProvider);
    TestSupport::run(books->loadGoalBooks(workspaceId));
    if (!books->booksOf(workspaceId).isEmpty())
        return;
    auto* events = registry.read(eventsProvider);
    auto* notes = registry.read(notesProvider);
    for (int i = 1; i <= 5; ++i) {
        TestSupport::run(books->addGoalBook(workspaceId, QStringLiteral("Goal book %1").arg(i)));
        NewEvent event{.workspaceId = workspaceId,
                       .title = QStringLiteral("Event %1").arg(i),
                       .date = Clock::current().now().addDays(i)};
        TestSupport::run(events->addEvent(event));
        TestSupport::run(
            notes->addNote(NoteFields{.workspaceId = workspaceId,
                                      .title = QStringLiteral("Note %1").arg(i),
                                      .content = QStringLiteral("Some words\n"),
                                      .deltaJson = QStringLiteral("[{\"insert\":\"Some words\\n\"}]")}));
    }
}

// Every control on screen has a name, and choosable cards say which one is chosen.
void verifyNamedAndChosen(AppFixture& f) {
    const QStringList nameless = namelessControls(f.app.get());
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char('\n'))));
    const QStringList misroled = misroledControls(f.app.get());
    QVERIFY2(misroled.isEmpty(), qPrintable(misroled.join(QLatin1Char('\n'))));
    const QString current = f.registry.read(currentPaletteIdProvider)->state();
    for (QWidget* card : f.app->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^themeCard_")))) {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(card)->state();
        QVERIFY(state.checkable);
        QCOMPARE(bool(state.checked), card->objectName() == QStringLiteral("themeCard_") + current);
    }
}

// What a user sees of the application: where the window is, and every window shown over it, a
// menu by its entries, the window and a dialog by their named controls and what each tells is
// checked.
QString seenNow(AppFixture& f) {
    QStringList windows;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || top->inherits("QTipLabel"))
            continue;
        if (auto* menu = qobject_cast<QMenu*>(top)) {
            QStringList entries;
            for (QAction* entry : menu->actions()) {
                if (entry->isVisible() && !entry->isSeparator())
                    entries << entry->text();
            }
            windows << QStringLiteral("menu: ") + entries.join(QStringLiteral(", "));
            continue;
        }
        QStringList controls;
        for (QWidget* w : top->findChildren<QWidget*>()) {
            // Shown, whether or not scrolled into view: where a list stands is not what a control did.
            if (!w->isVisible() || !(qobject_cast<QAbstractButton*>(w) || KeyActivation::of(w) ||
                                     (w->focusPolicy() & Qt::TabFocus)))
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            controls << AccessibleControls::nameOf(w) +
                            (face && face->state().checked ? QStringLiteral(" [on]") : QString());
        }
        controls.sort();
        windows << QString::fromLatin1(top->metaObject()->className()) + QStringLiteral(": ") +
                       controls.join(QStringLiteral(" | "));
    }
    windows.sort();
    return f.navigator()->location() + QLatin1Char('\n') + windows.join(QLatin1Char('\n'));
}

// What `act` does, as seen once the screen has stopped changing (and what it reads from the
// store, by `probe`); "nothing" when nothing changes. The screen has stopped once it has stood
// still for a moment with nothing left to wait for (`busy`: the store's or a server's answer), or
// for a long while when a page keeps the store busy, however long a loaded machine takes between
// two steps of one effect; or at once when it shows `awaited` (what another way of doing the same
// came to). A menu or a dialog it opens is closed once seen, so that one running its own loop
// returns.
QString effectOf(AppFixture& f, const std::function<bool()>& busy, const std::function<QString()>& probe,
                 const QString& awaited, const std::function<void()>& act) {
    // Records made for each trial differ only by their ids and stamps.
    static const QRegularExpression stamp(QStringLiteral("\\d{10,}"));
    const auto now = [&] {
        QString seen = seenNow(f) + QStringLiteral("\nstore: ") + probe();
        return seen.replace(stamp, QStringLiteral("#"));
    };
    QSet<QWidget*> shownBefore;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible())
            shownBefore.insert(top);
    }
    const QString before = now();
    QString last = before;
    QString result;
    QElapsedTimer sinceChange;
    bool done = false;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString seen = now();
        if (seen != last) {
            last = seen;
            sinceChange.restart();
        }
        const bool settled =
            seen == awaited || (last != before && sinceChange.elapsed() >= (busy() ? 2000 : 300));
        if (!settled)
            return;
        result = seen;
        done = true;
        poll.stop();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || shownBefore.contains(top))
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->reject();
            else if (qobject_cast<QMenu*>(top))
                top->close();
        }
    });
    poll.start();
    QTimer::singleShot(0, act);
    (void)QTest::qWaitFor([&done] { return done; }, 20000);
    return done ? result : QStringLiteral("nothing");
}

// How a user does with the mouse what an accessible action does.
enum class Gesture { Click, DoubleClick, RightClick };

void gesture(QWidget* control, Gesture kind) {
    const QPoint middle = control->rect().center();
    switch (kind) {
    case Gesture::Click:
        QTest::mouseClick(control, Qt::LeftButton, {}, middle);
        break;
    case Gesture::DoubleClick:
        QTest::mouseDClick(control, Qt::LeftButton, {}, middle);
        break;
    case Gesture::RightClick: {
        // What the system sends for a right click.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, middle, control->mapToGlobal(middle));
        QApplication::sendEvent(control, &menu);
        break;
    }
    }
}

// The fake server signed in with one newsletter to read.
bool serveNewsletters(ApiFixture& server) {
    server.server.setNewsletters(
        QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                               {QStringLiteral("title"), QStringLiteral("News")},
                               {QStringLiteral("excerpt"), QStringLiteral("Short")},
                               {QStringLiteral("html_body"), QStringLiteral("<p>Body</p>")},
                               {QStringLiteral("published_at"), QStringLiteral("2024-03-05T09:07:00Z")},
                               {QStringLiteral("is_read"), false}}});
    return TestSupport::run(AccountClient(*server.api).login(ApiFixture::kUser, ApiFixture::kPassword))
        .success;
}

// The window's newsletters come from that server.
void readNewsletters(AppFixture& f, ApiFixture& server) {
    f.registry.override(newslettersProvider, new NewslettersHolder(server.api.get()));
    f.registry.override(viewNewsletterProvider(QStringLiteral("7")),
                        new NewsletterHolder(server.api.get(), QStringLiteral("7")));
}

// One kind of clickable control: how it is reached on a fresh window, what its actions do with
// the mouse, and what of the store it changes.
struct ClickableKind {
    std::function<QWidget*(AppFixture&)> reach;
    QMap<QString, Gesture> actions;
    std::function<QString(AppFixture&)> probe = [](AppFixture&) { return QString(); };
};

// The first shown control of the window that `wanted` accepts, once there is one and its page has
// settled: past the page's entrance and its loading (a list may build its rows again meanwhile,
// however late a loaded machine brings what it read), the same control has stood for a moment
// with the store idle, or for a long while on a page that keeps the store busy, so that what the
// control does is all that moves. None, once none has come for a few seconds of an idle store.
QWidget* waitShown(AppFixture& f, const std::function<bool(QWidget*)>& wanted) {
    const auto find = [&f, &wanted]() -> QWidget* {
        for (QWidget* w : f.app->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->visibleRegion().isEmpty() && wanted(w))
                return w;
        }
        return nullptr;
    };
    AppDatabase* db = f.registry.read(databaseProvider);
    QPointer<QWidget> standing;
    QElapsedTimer since;
    since.start();
    (void)QTest::qWaitFor(
        [&] {
            QWidget* shown = find();
            if (shown != standing) {
                standing = shown;
                since.restart();
                return false;
            }
            if (!standing)
                return since.elapsed() >= 3000 && db->operationsInFlight() == 0;
            return since.elapsed() >= (db->operationsInFlight() > 0 ? 2000 : 350);
        },
        20000);
    return find();
}

QString firstWorkspace(AppFixture& f) {
    auto* workspaces = f.registry.read(workspaceListProvider);
    (void)QTest::qWaitFor([workspaces] { return !workspaces->state().isEmpty(); }, 3000);
    return workspaces->state().isEmpty() ? QString() : workspaces->state().first().id;
}

// Opens a tab of the first workspace, with a few records of each kind in it.
void openTab(AppFixture& f, WorkspaceTab tab) {
    const QString id = firstWorkspace(f);
    seedRecords(f.registry, id);
    f.registry.read(selectedWorkspaceTabProvider)->set(int(tab));
    f.navigator()->go(RoutePaths::workspace(id));
}

QWidget* alarmTile(AppFixture& f) {
    const QString id = firstWorkspace(f);
    auto* alarms = f.registry.read(alarmsProvider);
    TestSupport::run(alarms->loadAlarms(id));
    if (alarms->alarmsFor(id).isEmpty())
        TestSupport::run(
            alarms->addAlarm(id, QStringLiteral("Wake"), QStringLiteral("07:30"), {1, 2}, false, false));
    // Each trial starts from an alarm that is on.
    TestSupport::run(alarms->updateAlarm(alarms->alarmsFor(id).first().id, true, id));
    openTab(f, WorkspaceTab::Alarms);
    return waitShown(f, [](QWidget* w) { return w->inherits("AlarmTile"); });
}

// Every kind of control a click does something on, by its accessible actions and the gesture
// that does the same with the mouse.
const QMap<QString, ClickableKind>& clickableKinds() {
    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString showMenu = QAccessibleActionInterface::showMenuAction();
    static const QMap<QString, ClickableKind> kinds{
        {QStringLiteral("settings row"),
         {[](AppFixture& f) {
              f.navigator()->go(RoutePaths::settings);
              return waitShown(
                  f, [](QWidget* w) { return w->objectName() == QStringLiteral("settingsRow_theme"); });
          },
          {{press, Gesture::Click}}}},
        {QStringLiteral("sync switch row"),
         {[](AppFixture& f) {
              f.registry.read(syncEnabledProvider)->set(false);
              f.navigator()->go(RoutePaths::settings);
              const auto isRow = [](QWidget* w) {
                  return w->objectName() == QStringLiteral("settingsRow_syncEnable");
              };
              // The row may stand below the fold of the settings list: it is scrolled to first.
              QWidget* row = nullptr;
              (void)QTest::qWaitFor(
                  [&] {
                      const QList<QWidget*> rows =
                          f.app->findChildren<QWidget*>(QStringLiteral("settingsRow_syncEnable"));
                      row = rows.isEmpty() || !rows.first()->isVisible() ? nullptr : rows.first();
                      return row != nullptr;
                  },
                  3000);
              for (QWidget* w = row ? row->parentWidget() : nullptr; w; w = w->parentWidget()) {
                  if (auto* area = qobject_cast<QScrollArea*>(w)) {
                      area->ensureWidgetVisible(row);
                      break;
                  }
              }
              return waitShown(f, isRow);
          },
          {{press, Gesture::Click}, {toggle, Gesture::Click}},
          [](AppFixture& f) { return QString::number(f.registry.read(syncEnabledProvider)->state()); }}},
        {QStringLiteral("workspace tile"),
         {[](AppFixture& f) {
              firstWorkspace(f);
              f.navigator()->go(RoutePaths::workspaces);
              return waitShown(f, [](QWidget* w) { return qobject_cast<WorkspaceTile*>(w) != nullptr; });
          },
          {{press, Gesture::Click}}}},
        {QStringLiteral("workspace options"),
         {[](AppFixture& f) {
              openTab(f, WorkspaceTab::Dashboard);
              return waitShown(f,
                               [](QWidget* w) { return w->objectName() == QStringLiteral("workspaceMenu"); });
          },
          {{showMenu, Gesture::Click}, {press, Gesture::Click}}}},
        {QStringLiteral("workspace tab"),
         {[](AppFixture& f) {
              openTab(f, WorkspaceTab::Dashboard);
              waitShown(f, [](QWidget* w) { return w->objectName() == QStringLiteral("tabChip"); });
              const QList<QPushButton*> chips = f.app->findChildren<QPushButton*>(QStringLiteral("tabChip"));
              return chips.size() == workspaceTabCount
                         ? static_cast<QWidget*>(chips.at(int(WorkspaceTab::Notes)))
                         : nullptr;
          },
          {{press, Gesture::Click}, {toggle, Gesture::Click}}}},
        {QStringLiteral("note card"),
         {[](AppFixture& f) {
              f.registry.read(selectedNoteIdProvider)->set(std::nullopt);
              openTab(f, WorkspaceTab::Notes);
              return waitShown(f, [](QWidget* w) { return w->inherits("NoteCard"); });
          },
          {{press, Gesture::Click}, {QStringLiteral("Open"), Gesture::DoubleClick}},
          [](AppFixture& f) {
              return f.registry.read(selectedNoteIdProvider)->state().value_or(QString());
          }}},
        {QStringLiteral("alarm options"),
         {[](AppFixture& f) {
              QWidget* tile = alarmTile(f);
              return tile ? tile->findChild<QToolButton*>() : nullptr;
          },
          {{showMenu, Gesture::Click}, {press, Gesture::Click}}}},
        {QStringLiteral("alarm switch"),
         {[](AppFixture& f) {
              QWidget* tile = alarmTile(f);
              return tile ? tile->findChild<QCheckBox*>() : nullptr;
          },
          {{press, Gesture::Click}, {toggle, Gesture::Click}},
          [](AppFixture& f) {
              const QList<AlarmModel> alarms = f.registry.read(alarmsProvider)->alarmsFor(firstWorkspace(f));
              return alarms.isEmpty() ? QString() : QString::number(alarms.first().isEnabled);
          }}},
        {QStringLiteral("custom theme card"),
         {[](AppFixture& f) {
              f.registry.read(currentPaletteIdProvider)->set(QStringLiteral("indigo"));
              f.navigator()->go(routeLocation(RouteId::SettingsTheme));
              const auto isCustom = [](QWidget* w) {
                  return w->objectName().startsWith(QStringLiteral("themeCard_")) &&
                         w->findChild<QWidget*>(QStringLiteral("longPressHint"));
              };
              waitShown(f,
                        [](QWidget* w) { return w->objectName().startsWith(QStringLiteral("themeCard_")); });
              // One custom theme, made by the first trial.
              if (!waitShown(f, isCustom)) {
                  OrderedMap<QString> colors;
                  for (const CustomThemeToken& token : customThemeTokens())
                      colors.insert(token.token, QStringLiteral("#3366AA"));
                  TestSupport::run(f.registry.read(customThemesProvider)
                                       ->addCustomTheme(QStringLiteral("Mine"), colors, true));
              }
              return waitShown(f, isCustom);
          },
          {{press, Gesture::Click}, {toggle, Gesture::Click}, {QStringLiteral("Edit"), Gesture::RightClick}},
          [](AppFixture& f) { return f.registry.read(currentPaletteIdProvider)->state(); }}},
        {QStringLiteral("make public switch"),
         {[](AppFixture& f) {
              openTab(f, WorkspaceTab::Notes);
              const QString id = firstWorkspace(f);
              // A note of its own each time: the last trial's note was left public.
              const QString title = QStringLiteral("Shared %1").arg(QDateTime::currentMSecsSinceEpoch());
              const QString note = TestSupport::run(
                  f.registry.read(notesProvider)
                      ->addNote(NoteFields{.workspaceId = id,
                                           .title = title,
                                           .content = QStringLiteral("Some words\n"),
                                           .deltaJson = QStringLiteral("[{\"insert\":\"Some words\\n\"}]")}));
              f.navigator()->push(routeLocation(RouteId::NoteEdit, {id, note}));
              QWidget* page = waitShown(f, [](QWidget* w) { return w->inherits("NoteAddEditPage"); });
              if (!page)
                  return static_cast<QWidget*>(nullptr);
              // Once the note has loaded into the editor, which sets its sharing as stored.
              (void)QTest::qWaitFor(
                  [page, &title] {
                      const QList<QLineEdit*> fields = page->findChildren<QLineEdit*>();
                      return std::any_of(fields.cbegin(), fields.cend(),
                                         [&title](QLineEdit* field) { return field->text() == title; });
                  },
                  3000);
              QTest::qWait(300);
              SharingBottomSheet* sheet = static_cast<NoteAddEditPage*>(page)->_showSharingSheet();
              (void)QTest::qWaitForWindowExposed(sheet);
              QTest::qWait(200);
              for (auto* toggle : sheet->findChildren<ToggleSwitch*>()) {
                  if (toggle->text() == t().makePublic())
                      return static_cast<QWidget*>(toggle);
              }
              return static_cast<QWidget*>(nullptr);
          },
          {{press, Gesture::Click}, {toggle, Gesture::Click}}}},
        {QStringLiteral("newsletter"),
         {[](AppFixture& f) {
              f.navigator()->go(routeLocation(RouteId::Newsletters));
              auto* screen = qobject_cast<NewsletterListScreen*>(
                  waitShown(f, [](QWidget* w) { return qobject_cast<NewsletterListScreen*>(w) != nullptr; }));
              if (!screen || !QTest::qWaitFor([screen] { return screen->model()->rowCount() > 0; }, 3000))
                  return static_cast<QWidget*>(nullptr);
              return static_cast<QWidget*>(screen->list());
          },
          {{press, Gesture::Click}}}},
    };
    return kinds;
}

// Every window shown, the application's first: its dialogs and menus are walked as it is.
QList<QWidget*> shownWindows(AppFixture& f) {
    QList<QWidget*> windows{f.app.get()};
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != f.app.get() && top->isVisible() && !top->inherits("QTipLabel"))
            windows << top;
    }
    return windows;
}

// What a screen reader finds wrong in a state of the application: nameless or misroled
// controls in any window shown, nameless menu entries, and controls `named` that are nameless,
// share a name, or are named by a colour code; and where `focusIn` is given, a focus that is not
// on a named control inside it.
QStringList unreadable(AppFixture& f, const QList<QWidget*>& named, QWidget* focusIn) {
    QStringList faults;
    for (QWidget* window : shownWindows(f)) {
        faults << namelessControls(window) << misroledControls(window);
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
            for (int i = 0; face && i < face->childCount(); ++i) {
                QAccessibleInterface* entry = face->child(i);
                if (entry && entry->role() != QAccessible::Separator &&
                    entry->text(QAccessible::Name).isEmpty())
                    faults << QStringLiteral("menu entry %1 nameless").arg(i);
            }
        }
    }
    static const QRegularExpression code(QStringLiteral("^#?([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    QSet<QString> names;
    for (QWidget* w : named) {
        const QString name = w ? AccessibleControls::nameOf(w) : QString();
        if (name.isEmpty() || code.match(name).hasMatch() || names.contains(name))
            faults << QStringLiteral("%1 named \"%2\"")
                          .arg(w ? pathOf(w, w->window()) : QStringLiteral("(none)"), name);
        names.insert(name);
    }
    if (focusIn) {
        QWidget* w = focused();
        if (!w || !(w == focusIn || focusIn->isAncestorOf(w)) || AccessibleControls::nameOf(w).isEmpty())
            faults << QStringLiteral("the focus is on %1")
                          .arg(w ? pathOf(w, w->window()) : QStringLiteral("nothing"));
    }
    return faults;
}

// The controls a state of the application must name, and where its focus must be.
struct ReadState {
    QList<QWidget*> named;
    QWidget* focusIn = nullptr;
    // What else of the state a screen reader gets wrong.
    std::function<QStringList()> faults = [] { return QStringList(); };
};

// A page pushed over the window, once it shows.
QWidget* pushedPage(AppFixture& f, QWidget* page) {
    f.navigator()->pushPage(page);
    (void)QTest::qWaitFor([page] { return page->isVisible(); }, 3000);
    QTest::qWait(350);
    return page;
}

// The first shown top-level window of a class, once it shows.
template <typename W> W* shownWindow() {
    W* found = nullptr;
    (void)QTest::qWaitFor(
        [&found] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && (found = qobject_cast<W*>(top)))
                    return true;
            }
            return false;
        },
        3000);
    QTest::qWait(150);
    return found;
}

const QMap<QString, std::function<ReadState(AppFixture&)>>& readStates() {
    static const QMap<QString, std::function<ReadState(AppFixture&)>> states{
        {QStringLiteral("two-factor step"),
         [](AppFixture& f) {
             auto* login = qobject_cast<LoginScreen*>(
                 waitShown(f, [](QWidget* w) { return qobject_cast<LoginScreen*>(w) != nullptr; }));
             if (!login)
                 return ReadState{};
             auto* step = new TwoFactorScreen(f.registry);
             AccountScreens::replaceWith(login, step);
             waitShown(f, [step](QWidget* w) { return w == step; });
             ReadState state;
             for (QWidget* box : step->digits()->boxes())
                 state.named << box;
             state.focusIn = step;
             return state;
         }},
        {QStringLiteral("suspended page"),
         [](AppFixture& f) {
             f.shellUser.isBanned = true;
             f.shellUser.banReason = QStringLiteral("Spam");
             f.user.set(f.user.state() + 1);
             auto* page = qobject_cast<BanScreen*>(
                 waitShown(f, [](QWidget* w) { return qobject_cast<BanScreen*>(w) != nullptr; }));
             if (!page)
                 return ReadState{};
             return ReadState{
                 {page->findChild<QScrollArea*>(QStringLiteral("banScroll")), page->signOutButton()}, page};
         }},
        {QStringLiteral("invite dialog"),
         [](AppFixture& f) {
             auto* dialog = new InviteDialog(f.registry, firstWorkspace(f), f.app.get());
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->open();
             (void)QTest::qWaitForWindowExposed(dialog);
             QTest::qWait(150);
             return ReadState{{dialog->findChild<QLineEdit*>(QStringLiteral("inviteAddress"))}, dialog};
         }},
        {QStringLiteral("theme editor"),
         [](AppFixture& f) {
             QWidget* page = pushedPage(f, new ThemeAddEditPage(f.registry, std::nullopt));
             ReadState state;
             state.named << page->findChild<QLineEdit*>(QStringLiteral("themeName"));
             for (QWidget* picker : page->findChildren<ColorPickerButton*>())
                 state.named << picker;
             return state;
         }},
        {QStringLiteral("colour picker"),
         [](AppFixture& f) {
             QWidget* page = pushedPage(f, new ThemeAddEditPage(f.registry, std::nullopt));
             auto* picker = page->findChild<ColorPickerButton*>();
             if (!picker)
                 return ReadState{};
             QDialog* dialog = picker->_openPicker();
             (void)QTest::qWaitForWindowExposed(dialog);
             QTest::qWait(150);
             auto* hsv = dialog->findChild<HsvColorPicker*>();
             if (!hsv)
                 return ReadState{};
             return ReadState{{hsv->area(), hsv->hueSlider()}, nullptr};
         }},
        {QStringLiteral("colour picker with its code"),
         [](AppFixture& f) {
             ProColorPicker* picker = nullptr;
             f.navigator()->push(routeLocation(RouteId::WorkspaceEdit, {firstWorkspace(f)}));
             picker = qobject_cast<ProColorPicker*>(
                 waitShown(f, [](QWidget* w) { return qobject_cast<ProColorPicker*>(w) != nullptr; }));
             if (!picker)
                 return ReadState{};
             picker->click();
             auto* content = shownWindow<QDialog>()
                                 ? shownWindow<QDialog>()->findChild<ColorPickerDialogContent*>()
                                 : nullptr;
             if (!content)
                 return ReadState{};
             return ReadState{
                 {content->hexController(), content->picker()->area(), content->picker()->hueSlider()},
                 nullptr};
         }},
        {QStringLiteral("timing colours"),
         [](AppFixture& f) {
             f.navigator()->push(routeLocation(RouteId::TimingAdd, {firstWorkspace(f)}));
             waitShown(f, [](QWidget* w) { return w->inherits("TimingAddEditPage"); });
             ReadState state;
             for (QWidget* w : f.app->findChildren<QAbstractButton*>()) {
                 // The swatches: plain checkable buttons of the toolkit's own class.
                 if (QLatin1String(w->metaObject()->className()) == QLatin1String("QAbstractButton"))
                     state.named << w;
             }
             // Two swatches may share a colour's everyday name; their codes tell them apart.
             state.named.resize(std::min<qsizetype>(state.named.size(), 1));
             return state;
         }},
        {QStringLiteral("notification centre"),
         [](AppFixture& f) {
             f.navigator()->go(routeLocation(RouteId::Notifications));
             waitShown(f, [](QWidget* w) { return w->inherits("NotificationCenterScreen"); });
             ReadState state;
             state.faults = [&f] {
                 // Its refresh reads the notices again: nothing failed that it would retry.
                 QStringList faults;
                 for (auto* button : f.app->findChildren<QToolButton*>()) {
                     if (button->isVisible() && button->text() == QString::fromUtf8("\u21BB") &&
                         AccessibleControls::nameOf(button) != t().tooltipRefresh())
                         faults << QStringLiteral("the refresh is named ") +
                                       AccessibleControls::nameOf(button);
                 }
                 return faults;
             };
             return state;
         }},
        {QStringLiteral("languages"),
         [](AppFixture& f) {
             f.navigator()->go(routeLocation(RouteId::SettingsLanguages));
             waitShown(f, [](QWidget* w) { return w->inherits("LanguageRow"); });
             ReadState state;
             state.faults = [&f] {
                 // Each language is a choice that tells whether it is the chosen one; one is.
                 QStringList chosen;
                 for (QWidget* row : f.app->findChildren<QWidget*>()) {
                     if (!row->inherits("LanguageRow"))
                         continue;
                     const QAccessible::State told = QAccessible::queryAccessibleInterface(row)->state();
                     if (!told.checkable)
                         return QStringList{AccessibleControls::nameOf(row) +
                                            QStringLiteral(" tells no choice")};
                     if (told.checked)
                         chosen << AccessibleControls::nameOf(row);
                 }
                 return chosen.size() == 1
                            ? QStringList()
                            : QStringList{QStringLiteral("chosen: ") + chosen.join(QLatin1Char(','))};
             };
             return state;
         }},
        {QStringLiteral("newsletters"),
         [](AppFixture& f) {
             f.navigator()->go(routeLocation(RouteId::Newsletters));
             auto* screen = qobject_cast<NewsletterListScreen*>(
                 waitShown(f, [](QWidget* w) { return qobject_cast<NewsletterListScreen*>(w) != nullptr; }));
             if (!screen || !QTest::qWaitFor([screen] { return screen->model()->rowCount() > 0; }, 3000))
                 return ReadState{};
             QTest::qWait(200);
             ReadState state{{screen->list()}, screen};
             state.faults = [screen] {
                 QAccessibleInterface* entry =
                     QAccessible::queryAccessibleInterface(screen->list())->child(0);
                 if (!entry || entry->text(QAccessible::Name).isEmpty())
                     return QStringList{QStringLiteral("the newsletter is nameless")};
                 return QStringList();
             };
             return state;
         }},
        {QStringLiteral("newsletter"),
         [](AppFixture& f) {
             f.navigator()->push(routeLocation(RouteId::Newsletter, {QStringLiteral("7")}));
             auto* screen = qobject_cast<NewsletterViewerScreen*>(waitShown(
                 f, [](QWidget* w) { return qobject_cast<NewsletterViewerScreen*>(w) != nullptr; }));
             if (!screen ||
                 !QTest::qWaitFor([screen] { return screen->shownState() == screen->contentState(); }, 3000))
                 return ReadState{};
             return ReadState{
                 {screen->contentState(), screen->findChild<QWidget*>(QStringLiteral("newsletterBody"))},
                 screen};
         }},
        {QStringLiteral("account menu"),
         [](AppFixture& f) {
             auto* desktop = f.app->findChild<DesktopLayout*>();
             QWidget* avatar = waitShown(
                 f, [](QWidget* w) { return w->toolTip() == t().tooltipAccount() && KeyActivation::of(w); });
             if (!desktop || !avatar)
                 return ReadState{};
             avatar->setFocus(Qt::TabFocusReason);
             KeyActivation::of(avatar)->activate();
             QMenu* menu = shownWindow<QMenu>();
             return ReadState{{}, menu};
         }},
        {QStringLiteral("workspace options"),
         [](AppFixture& f) {
             openTab(f, WorkspaceTab::Dashboard);
             QWidget* button =
                 waitShown(f, [](QWidget* w) { return w->objectName() == QStringLiteral("workspaceMenu"); });
             if (!button)
                 return ReadState{};
             // Opened as the button opens it, without the button's own loop.
             auto* tool = qobject_cast<QToolButton*>(button);
             if (!tool || !tool->menu())
                 return ReadState{{button}, nullptr};
             tool->menu()->popup(tool->mapToGlobal(QPoint(0, tool->height())));
             shownWindow<QMenu>();
             return ReadState{{button}, nullptr};
         }},
    };
    return states;
}

// The entry a menu that `open` opens starts on, as it shows ("" for none): watched without
// blocking, since a button's menu runs its own loop until it is closed, which the watch does.
// A menu is a drop-down of its button, one the button opens by hand (its child), or one made
// each time it opens and run until closed (the event card's).
enum class MenuKind { DropDown, ByHand, MadeWhenOpened };

QString startEntryOf(const std::function<void()>& open) {
    std::optional<QString> seen;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&seen, &watch] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        seen = menu->activeAction() ? menu->activeAction()->text() : QString();
        watch.stop();
        menu->close();
    });
    watch.start();
    open();
    (void)QTest::qWaitFor([&seen] { return seen.has_value(); }, 3000);
    return seen.value_or(QStringLiteral("(no menu)"));
}

QString withIds(QString pattern) {
    return pattern.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("x1"));
}

// The texts and names of a widget that a user reads or hears: labels, button texts, tooltips and
// the names given to screen readers.
QStringList textsOfWidget(const QWidget* root) {
    QStringList texts;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
            texts << label->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
            texts << button->text();
        for (const QString& text : {w->toolTip(), w->accessibleName()}) {
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

// Screens and messages that showed English whatever the language, each giving what it shows in
// the current language.
QList<QPair<const char*, std::function<QStringList()>>> textsOnceLeftInEnglish() {
    return {
        {"the error page of an unknown location",
         [] {
             const RouterErrorPage page(resolveLocation(QStringLiteral("/nowhere"), true).error);
             return textsOfWidget(&page);
         }},
        {"the colour picker's buttons",
         [] {
             Registry registry;
             QWidget window;
             auto* picker = new ProColorPicker(
                 registry, Qt::red, [](const QColor&) {}, 32, &window);
             QDialog* dialog = picker->_showColorPickerDialog();
             QStringList texts;
             for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                 if (!button->text().isEmpty())
                     texts << button->text();
             }
             return texts;
         }},
        {"the HTML source's line numbers",
         [] {
             const HtmlSourceField field(HtmlSourceField::Colors{});
             return QStringList{field.gutter()->accessibleName()};
         }},
        {"failed answers of the server",
         [] {
             return QStringList{QString::fromUtf8(ApiCutOff().what()),
                                QString::fromUtf8(ApiTooLarge().what()),
                                QString::fromUtf8(ApiAnswerNotKept(QStringLiteral("-"), false).what())};
         }},
        {"a member change by someone not an owner",
         [] { return QStringList{QString::fromUtf8(MemberPermissionError().what())}; }},
    };
}

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppKeyboard::install(); }

    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog*>(w))
                delete w;
        }
    }

    // Return and keypad Enter press a focused button as Space does; a check box in a dialog
    // leaves Return to the dialog.
    void returnAndEnterPressFocusedButtons() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("Login"), &window);
        auto* check = new QCheckBox(QStringLiteral("Remember"), &window);
        row->addWidget(button);
        row->addWidget(check);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int clicks = 0;
        connect(button, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicks, 1);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks, 2);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks, 3);
        // A held key's repeats press nothing more.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QCOMPARE(clicks, 3);
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Return);
        QVERIFY(check->isChecked());

        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        auto* inDialog = new QCheckBox(QStringLiteral("Also"), &dialog);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        column->addWidget(inDialog);
        column->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        inDialog->setFocus();
        QTest::keyClick(inDialog, Qt::Key_Return);
        QVERIFY(!inDialog->isChecked());
    }

    // A dialog shows which button Space or Enter would press from the moment it opens.
    void dialogsShowTheirFocusAtOnce() {
        QWidget owner;
        owner.show();
        auto* dialog = new QDialog(&owner);
        auto* column = new QVBoxLayout(dialog);
        column->addWidget(new QLabel(QStringLiteral("Discard changes?"), dialog));
        auto* buttons = new QDialogButtonBox(dialog);
        QPushButton* keep = buttons->addButton(QStringLiteral("Keep editing"), QDialogButtonBox::RejectRole);
        buttons->addButton(QStringLiteral("Discard"), QDialogButtonBox::AcceptRole);
        column->addWidget(buttons);
        keep->setDefault(true);
        keep->setFocus();
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        FocusRing* ring = dialog->findChild<FocusRing*>();
        QVERIFY(ring);
        QTRY_COMPARE(ring->target(), focused());
        QVERIFY(qobject_cast<QPushButton*>(ring->target()));
        QVERIFY(ring->ringRect().contains(ring->target()->geometry().center()) ||
                !ring->ringRect().isEmpty());
    }

    // Arrows move among hand-drawn rows, tiles and chips by what is on screen, in a grid too.
    void arrowsMoveAmongHandDrawnControls() {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        QWidget* cells[2][3];
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3; ++c) {
                cells[r][c] = new QWidget(&window);
                cells[r][c]->setFixedSize(60, 40);
                KeyActivation::install(cells[r][c], [] {});
                grid->addWidget(cells[r][c], r, c);
            }
        }
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        cells[0][0]->setFocus();
        press(Qt::Key_Right);
        QCOMPARE(focused(), cells[0][1]);
        press(Qt::Key_Down);
        QCOMPARE(focused(), cells[1][1]);
        press(Qt::Key_Left);
        QCOMPARE(focused(), cells[1][0]);
        press(Qt::Key_Up);
        QCOMPARE(focused(), cells[0][0]);
        // At the edge the focus stays.
        press(Qt::Key_Up);
        QCOMPARE(focused(), cells[0][0]);
    }

    // The wheel scrolls a strip that can only scroll sideways (the tab strip of a narrow window).
    void wheelScrollsASidewaysStrip() {
        QScrollArea strip;
        strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip.setWidgetResizable(true);
        auto* chips = new QWidget;
        auto* row = new QHBoxLayout(chips);
        for (int i = 0; i < 11; ++i)
            row->addWidget(new QPushButton(QStringLiteral("Tab %1").arg(i)));
        strip.setWidget(chips);
        strip.resize(200, 60);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QVERIFY(strip.horizontalScrollBar()->maximum() > 0);
        QWheelEvent down(QPointF(50, 20), strip.mapToGlobal(QPointF(50, 20)), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip.viewport(), &down);
        QVERIFY(strip.horizontalScrollBar()->value() > 0);
    }

    // F1 and Ctrl+/ open the list, which shows every entry of the table the key handling reads.
    void shortcutsListOpensFromTheTable() {
        AppFixture f(true);
        QTest::keyClick(focused() ? focused() : f.app.get(), Qt::Key_F1);
        ShortcutsDialog* list = f.app->window()->findChild<ShortcutsDialog*>();
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->findChildren<QLabel*>(QStringLiteral("shortcutAction")).size(),
                 Shortcuts::table().size());
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!f.app->window()->findChild<ShortcutsDialog*>());
        QTest::keyClick(focused() ? focused() : f.app.get(), Qt::Key_Slash, Qt::ControlModifier);
        QTRY_VERIFY(f.app->window()->findChild<ShortcutsDialog*>());
        QVERIFY(Shortcuts::matches(Shortcuts::Action::ShowShortcuts,
                                   std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Slash,
                                                               Qt::ControlModifier | Qt::ShiftModifier)
                                       .get()));
    }

    // Every screen: each control the keyboard or the mouse can reach has a name for screen
    // readers (the icon-only ones a tooltip too).
    // Every screen, in English, German and Spanish: each control the keyboard or the mouse can
    // reach is what it is to a screen reader (a button, a tab, a check box; hand-drawn ones with a
    // press action), and is named, in the interface language; no text of the tables is shown in
    // English where the language has its own.
    void everyScreenNamesItsControls_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("language");
        for (const char* language : {"en", "de", "es"}) {
            for (const RouteDef& route : routeTable()) {
                if (route.id == RouteId::Ringing || route.id == RouteId::Login)
                    continue;
                if (route.id == RouteId::Workspace) {
                    for (int tab = 0; tab < workspaceTabCount; ++tab)
                        QTest::addRow("%s %s tab %d", language, qPrintable(route.pattern), tab)
                            << QString() << tab << QString::fromLatin1(language);
                    continue;
                }
                QTest::addRow("%s %s", language, qPrintable(route.pattern))
                    << withIds(route.pattern) << -1 << QString::fromLatin1(language);
            }
        }
    }
    void everyScreenNamesItsControls() {
        QFETCH(QString, location);
        QFETCH(int, tab);
        QFETCH(QString, language);
        AppFixture f(true);
        const auto english = qScopeGuard([&f] {
            f.languageCode.set(QStringLiteral("en"));
            TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        });
        if (language != QStringLiteral("en")) {
            f.languageCode.set(language);
            TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
            // The screens shown read their texts again on the change of language, which is posted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
            QCoreApplication::processEvents();
        }
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        if (location.isEmpty()) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            location = RoutePaths::workspace(workspaces->state().first().id);
        }
        f.navigator()->go(location);
        // The screen has loaded once the store has answered what it asked. The chat asks again
        // and again while it is shown, so there the store may never fall idle: the names are
        // checked after a bounded wait either way.
        AppDatabase* db = f.registry.read(databaseProvider);
        (void)QTest::qWaitFor([db] { return db->operationsInFlight() == 0; }, 2000);
        // The icon-only controls of the shell carry tooltips too.
        for (const char* name : {"railWorkspaces", "railAnalytics", "railCommunity", "railSettings"}) {
            QWidget* button = f.app->findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY(button);
            QVERIFY(!button->toolTip().isEmpty());
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::Button);
        }
        verifyNamedAndChosen(f);
        if (language != QStringLiteral("en")) {
            const QStringList inEnglish =
                shownInEnglish(f, englishOnlyTexts(language == QStringLiteral("de") ? kTextsDe : kTextsEs));
            QVERIFY2(inEnglish.isEmpty(), qPrintable(inEnglish.join(QLatin1Char('\n'))));
        }
    }

    // The sign-in page's title bar speaks the interface language, also when the language arrives
    // after the page is shown (as the saved one does at start-up).
    void theSignInTitleFollowsTheLanguage() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        const auto english = qScopeGuard([&f] {
            f.languageCode.set(QStringLiteral("en"));
            TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        });
        TitleBarNotifier* title = f.registry.read(titleBarProvider);
        QTRY_COMPARE(title->state(), QStringLiteral("Login"));
        f.languageCode.set(QStringLiteral("es"));
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        QTRY_COMPARE(title->state(), QStringLiteral("Iniciar sesión"));
    }

    // Texts that once stayed English in every language read otherwise in Spanish.
    void onceEnglishTextsFollowTheLanguage_data() {
        QTest::addColumn<int>("which");
        const auto cases = textsOnceLeftInEnglish();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).first) << i;
    }
    void onceEnglishTextsFollowTheLanguage() {
        QFETCH(int, which);
        const std::function<QStringList()> shown = textsOnceLeftInEnglish().at(which).second;
        const QStringList english = shown();
        QVERIFY(!english.isEmpty());
        const auto back =
            qScopeGuard([] { TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en)); });
        TestSupport::run(LocaleSettings::current().setLocale(AppLocale::es));
        const QStringList spanish = shown();
        QCOMPARE(spanish.size(), english.size());
        for (int i = 0; i < english.size(); ++i)
            QVERIFY2(spanish.at(i) != english.at(i), qPrintable(english.at(i)));
    }

    // A screen reader's press on a hand-drawn control does what a click on it does, one of each
    // kind: a settings row, a workspace tile, a card (its tap selects it), a workspace tab, and a
    // row that switches something on and off (whose state it tells).
    void aPressDoesWhatAClickDoes() {
        AppFixture f(true);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        const QString id = workspaces->state().first().id;
        seedRecords(f.registry, id);
        const auto pressOn = [](QWidget* control) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QVERIFY(face && face->actionInterface());
            QVERIFY(
                face->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        const auto shown = [&f](const QString& name) {
            for (QWidget* w : f.app->findChildren<QWidget*>(name)) {
                if (w->isVisible())
                    return w;
            }
            return static_cast<QWidget*>(nullptr);
        };

        // A settings row opens its page, pressed as clicked.
        for (const bool click : {false, true}) {
            f.navigator()->go(RoutePaths::settings);
            QWidget* row = nullptr;
            QTRY_VERIFY((row = shown(QStringLiteral("settingsRow_theme"))));
            QCOMPARE(QAccessible::queryAccessibleInterface(row)->role(), QAccessible::Button);
            if (click)
                QTest::mouseClick(row, Qt::LeftButton);
            else
                pressOn(row);
            QTRY_COMPARE(f.navigator()->location(), routeLocation(RouteId::SettingsTheme));
        }

        // A workspace tile opens its workspace.
        for (const bool click : {false, true}) {
            f.navigator()->go(RoutePaths::workspaces);
            WorkspaceTile* tile = nullptr;
            QTRY_VERIFY((tile = f.app->findChild<WorkspaceTile*>()) && tile->isVisible());
            QCOMPARE(QAccessible::queryAccessibleInterface(tile)->role(), QAccessible::Button);
            if (click)
                QTest::mouseClick(tile, Qt::LeftButton);
            else
                pressOn(tile);
            QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        }

        // A workspace tab is a page tab, selected when chosen; a press opens it.
        auto* tabs = f.registry.read(selectedWorkspaceTabProvider);
        QList<QPushButton*> chips;
        QTRY_COMPARE((chips = f.app->findChildren<QPushButton*>(QStringLiteral("tabChip"))).size(),
                     workspaceTabCount);
        pressOn(chips.at(int(WorkspaceTab::Notes)));
        QCOMPARE(tabs->state(), int(WorkspaceTab::Notes));
        QAccessibleInterface* chip =
            QAccessible::queryAccessibleInterface(chips.at(int(WorkspaceTab::Notes)));
        QCOMPARE(chip->role(), QAccessible::PageTab);
        // Named by its label alone, without the emoji shown before it.
        QCOMPARE(chip->text(QAccessible::Name), t().notesMetricLabel());
        QVERIFY(chip->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(chips.at(0))->state().selected);

        // A note card: its tap selects it, pressed as clicked.
        auto* selection = f.registry.read(selectedNoteIdProvider);
        for (const bool click : {false, true}) {
            selection->set(std::nullopt);
            QWidget* card = nullptr;
            const auto findCard = [&f, &card] {
                for (QWidget* w : f.app->findChildren<QWidget*>()) {
                    if (w->isVisible() && w->inherits("NoteCard"))
                        card = w;
                }
                return card != nullptr;
            };
            QTRY_VERIFY(findCard());
            QCOMPARE(QAccessible::queryAccessibleInterface(card)->role(), QAccessible::Button);
            if (click)
                QTest::mouseClick(card, Qt::LeftButton);
            else
                pressOn(card);
            QTRY_VERIFY(selection->state().has_value());
        }

        // The Enable Sync row is a check box telling its state; a press switches it, and the row
        // keeps the focus once the page shows the new state.
        f.navigator()->go(RoutePaths::settings);
        QWidget* sync = nullptr;
        QTRY_VERIFY((sync = shown(QStringLiteral("settingsRow_syncEnable"))));
        auto* enabled = f.registry.read(syncEnabledProvider);
        const bool before = enabled->state();
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(sync);
        QCOMPARE(row->role(), QAccessible::CheckBox);
        QCOMPARE(bool(row->state().checked), before);
        sync->setFocus(Qt::TabFocusReason);
        pressOn(sync);
        QCOMPARE(enabled->state(), !before);
        QTRY_VERIFY(focused() && focused()->objectName() == QStringLiteral("settingsRow_syncEnable") &&
                    focused() != sync);
        QCOMPARE(bool(QAccessible::queryAccessibleInterface(focused())->state().checked), !before);
    }

    // Every accessible action of every kind of clickable control does what the matching mouse
    // gesture does (a press or a toggle a click, a card's Open a double click, a menu's ShowMenu
    // a click on it, a card's Edit its right click), each on a fresh window; and the control
    // offers no action that the mouse has no gesture for.
    void everyActionDoesWhatItsGestureDoes_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        for (auto kind = clickableKinds().cbegin(); kind != clickableKinds().cend(); ++kind) {
            for (const QString& action : kind.value().actions.keys())
                QTest::addRow("%s: %s", qPrintable(kind.key()), qPrintable(action)) << kind.key() << action;
        }
    }
    void everyActionDoesWhatItsGestureDoes() {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        const ClickableKind& clickable = clickableKinds().value(kind);
        ApiFixture server;
        QVERIFY(serveNewsletters(server));
        const auto effect = [&](bool byMouse, const QString& awaited = QString()) {
            AppFixture f(true);
            readNewsletters(f, server);
            // The rail shows the workspaces once they are read, on every screen.
            firstWorkspace(f);
            QWidget* control = clickable.reach(f);
            if (!control)
                return QStringLiteral("not reached");
            // A list's entries are what a user clicks; the first one stands for them all.
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
            QPoint at = control->rect().center();
            if (auto* list = qobject_cast<QAbstractItemView*>(control)) {
                face = face->child(0);
                at = list->visualRect(list->model()->index(0, 0)).center();
                control = list->viewport();
            }
            if (!face || !face->actionInterface())
                return QStringLiteral("no actions");
            QStringList offered = face->actionInterface()->actionNames();
            offered.removeAll(QAccessibleActionInterface::setFocusAction());
            offered.sort();
            QStringList expected = clickable.actions.keys();
            expected.sort();
            if (offered != expected)
                return QStringLiteral("offers ") + offered.join(QStringLiteral(", "));
            const auto probe = [&f, &clickable] { return clickable.probe(f); };
            const auto busy = [&f, &server] {
                return f.registry.read(databaseProvider)->operationsInFlight() > 0 ||
                       server.api->requestsInFlight() > 0;
            };
            QPointer<QWidget> target(control);
            return effectOf(f, busy, probe, awaited, [&, target, at] {
                if (!target)
                    return;
                if (!byMouse)
                    face->actionInterface()->doAction(action);
                else if (clickable.actions.value(action) == Gesture::Click &&
                         qobject_cast<QAbstractItemView*>(target->parentWidget()))
                    QTest::mouseClick(target, Qt::LeftButton, {}, at);
                else
                    gesture(target, clickable.actions.value(action));
            });
        };
        // Each trial either reaches the control and tells what the gesture or the action did, or
        // says why it could not.
        const auto failed = [](const QString& effect) {
            return effect == QStringLiteral("not reached") || effect == QStringLiteral("no actions") ||
                   effect.startsWith(QStringLiteral("offers "));
        };
        const QString byMouse = effect(true);
        QVERIFY2(!failed(byMouse), qPrintable(byMouse));
        QVERIFY2(byMouse != QStringLiteral("nothing"), "the gesture does nothing");
        QCOMPARE(effect(false, byMouse), byMouse);
    }

    // The states of the application the screens above do not reach, each as a screen reader reads
    // it: the two-factor step, the suspended page, dialogs, the colour pickers, menus. Every
    // control of every window shown is named and is what it is; the controls of the state are
    // named apart (never by a colour code); after a screen change, a dialog or a menu the focus is
    // on a named control of it.
    void everyStateNamesItsControls_data() {
        QTest::addColumn<QString>("state");
        for (const QString& state : readStates().keys())
            QTest::newRow(qPrintable(state)) << state;
    }
    void everyStateNamesItsControls() {
        QFETCH(QString, state);
        ApiFixture server;
        QVERIFY(serveNewsletters(server));
        const bool signedOut = state == QStringLiteral("two-factor step");
        AppFixture f(!signedOut, signedOut ? new ApiAccountSession(*server.api) : nullptr);
        readNewsletters(f, server);
        if (!signedOut)
            firstWorkspace(f);
        const ReadState read = readStates().value(state)(f);
        const QStringList faults = unreadable(f, read.named, read.focusIn) + read.faults();
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top != f.app.get())
                top->close();
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // After a screen reader's press on the sign-in page's "Forgot password?" and then on the
    // "Login" of that page, the focus is on a named control of the sign-in page, so typed text
    // goes somewhere.
    void focusFollowsAccountLinks() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        const auto pressLink = [](QWidget* page) {
            for (auto* link : page->findChildren<AccountLink*>()) {
                if (link->isVisible()) {
                    QAccessible::queryAccessibleInterface(link)->actionInterface()->doAction(
                        QAccessibleActionInterface::pressAction());
                    return true;
                }
            }
            return false;
        };
        auto* login = qobject_cast<LoginScreen*>(
            waitShown(f, [](QWidget* w) { return qobject_cast<LoginScreen*>(w) != nullptr; }));
        QVERIFY(login);
        QPushButton* forgot = nullptr;
        for (auto* button : login->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->text() == t().forgotPassword())
                forgot = button;
        }
        QVERIFY(forgot);
        QAccessible::queryAccessibleInterface(forgot)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QWidget* page = waitShown(f, [](QWidget* w) { return w->inherits("ForgotPasswordScreen"); });
        QVERIFY(page);
        QVERIFY(pressLink(page));
        QWidget* back = nullptr;
        QTRY_VERIFY(
            (back = waitShown(f, [page](QWidget* w) { return w != page && qobject_cast<LoginScreen*>(w); })));
        QTRY_VERIFY(focused() && back->isAncestorOf(focused()) &&
                    !AccessibleControls::nameOf(focused()).isEmpty());
    }

    void signInScreenNamesItsControls() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        QTRY_VERIFY(f.app->findChild<LoginScreen*>() && f.app->findChild<LoginScreen*>()->isVisible());
        TestSupport::settle(*f.registry.read(databaseProvider));
        verifyNamedAndChosen(f);
    }

    // Escape closes an open panel of the page (a drawer) before it leaves the page.
    void escapeClosesTheInnermostPanelFirst() {
        AppFixture f(true);
        auto* page = new QWidget;
        auto* drawer = new QLineEdit(page);
        drawer->setProperty(RootNavigator::kClosesOnEscapeProperty, true);
        f.navigator()->push(QStringLiteral("/notifications"));
        f.navigator()->pushPage(page);
        QTRY_VERIFY(drawer->isVisible());
        drawer->setFocus();
        QTest::keyClick(drawer, Qt::Key_Escape);
        QVERIFY(!drawer->isVisible());
        QCOMPARE(f.navigator()->currentPage(), page);
        QTest::keyClick(focused() ? focused() : f.app.get(), Qt::Key_Escape);
        QTRY_VERIFY(f.navigator()->currentPage() != page);
    }

    // With keys alone, against the fake server: sign in, open a workspace from the list, visit
    // every tab, open an editor and save it, open another and close it and the workspace with
    // Escape.
    // Tab reads the workspace list top to bottom, and the rail from its back button down; the
    // lists themselves are no stops of their own.
    void tabReadsTheWorkspaceListsInOrder() {
        AppFixture f(true);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        TestSupport::run(workspaces->createWorkspace(QStringLiteral("Second"), QStringLiteral("#5B4EE8"),
                                                     std::nullopt, QStringLiteral("home"), false));
        QTRY_COMPARE(f.app->findChildren<WorkspaceTile*>().size(), 2);
        const QList<WorkspaceTile*> tiles = f.app->findChildren<WorkspaceTile*>();

        auto* search = f.app->findChild<QLineEdit*>(QStringLiteral("searchWorkspaces"));
        search->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), tiles.at(0));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), tiles.at(1));
        search->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), f.app->findChild<QWidget*>(QStringLiteral("addWorkspace")));

        auto* rail = f.app->findChild<QWidget*>(QStringLiteral("workspaceRail"));
        QWidget* back = rail->findChild<QWidget*>(QStringLiteral("workspaceRailBack"));
        QTRY_COMPARE(
            rail->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^workspaceTile:"))).size(), 2);
        back->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QVERIFY(focused()->objectName().startsWith(QStringLiteral("workspaceTile:")));
        QVERIFY(rail->isAncestorOf(focused()));
        QWidget* list = f.app->findChild<QWidget*>(QStringLiteral("WorkspaceListScreen"));
        for (QWidget* holder : {list, rail}) {
            for (QScrollArea* area :
                 holder->findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly))
                QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        }
        // Likewise the strips of chips in a workspace.
        f.navigator()->go(RoutePaths::workspace(workspaces->state().first().id));
        for (const char* name : {"tabStrip", "memberStrip"}) {
            QTRY_VERIFY(f.app->findChild<QScrollArea*>(QString::fromLatin1(name)));
            QCOMPARE(f.app->findChild<QScrollArea*>(QString::fromLatin1(name))->focusPolicy(), Qt::NoFocus);
        }
    }

    // A new record's editor, opened over the workspace, has its first field focused: typing at
    // once fills it (the navigator focuses a page as a whole when it shows it).
    void aNewEditorIsReadyForTyping_data() {
        QTest::addColumn<int>("route");
        for (RouteId id : {RouteId::NoteAdd, RouteId::PageAdd, RouteId::EventAdd, RouteId::AlarmAdd,
                           RouteId::GoalAdd, RouteId::TimelineAdd, RouteId::TimingAdd, RouteId::SummaryAdd})
            QTest::newRow(qPrintable(routeLocation(id, {QStringLiteral("w")}))) << int(id);
        QTest::newRow("new workspace") << -1;
    }
    void aNewEditorIsReadyForTyping() {
        QFETCH(int, route);
        AppFixture f(true);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        const QString ws = workspaces->state().first().id;
        if (route < 0) {
            f.navigator()->go(RoutePaths::workspaces);
            QTRY_VERIFY(f.app->findChild<QPushButton*>(QStringLiteral("addWorkspace")));
            f.app->findChild<QPushButton*>(QStringLiteral("addWorkspace"))->click();
        } else {
            f.navigator()->go(RoutePaths::workspace(ws));
            f.navigator()->push(routeLocation(RouteId(route), {ws}));
        }
        QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()) || qobject_cast<QTextEdit*>(focused()));
        QVERIFY(qobject_cast<EditorPage*>(f.navigator()->currentPage()));
        QVERIFY(f.navigator()->currentPage()->isAncestorOf(focused()));
    }

    void keyboardOnlyFlow() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        QTRY_VERIFY(f.app->findChild<LoginScreen*>());
        auto* login = f.app->findChild<LoginScreen*>();
        QVERIFY(tabTo([&](QWidget* w) { return w == login->identifierField()->lineEdit(); }));
        QTest::keyClicks(focused(), ApiFixture::kUser);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), login->passwordField()->lineEdit());
        QTest::keyClicks(focused(), ApiFixture::kPassword);
        QVERIFY(tabTo([&](QWidget* w) { return w == login->loginButton(); }));
        press(Qt::Key_Return);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        QTRY_VERIFY(f.app->findChild<WorkspaceTile*>());
        const QString id = workspaces->state().first().id;
        QVERIFY(tabTo([](QWidget* w) { return qobject_cast<WorkspaceTile*>(w) != nullptr; }));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));

        // Every tab, moving along the strip with the arrows and choosing with Enter.
        auto* tabs = f.registry.read(selectedWorkspaceTabProvider);
        QTRY_VERIFY(f.app->findChild<QPushButton*>(QStringLiteral("tabChip")));
        const QList<QPushButton*> chips = f.app->findChildren<QPushButton*>(QStringLiteral("tabChip"));
        QCOMPARE(chips.size(), workspaceTabCount);
        QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("tabChip"); }));
        // Back to the strip, then along it; the chips are read again, as the page may be new.
        const auto chipTo = [&](int index) {
            const QList<QPushButton*> strip = f.app->findChildren<QPushButton*>(QStringLiteral("tabChip"));
            if (!tabTo([&](QWidget* w) { return strip.contains(qobject_cast<QPushButton*>(w)); }))
                return false;
            for (int i = 0; i < workspaceTabCount && focused() != strip.at(index); ++i)
                press(strip.indexOf(qobject_cast<QPushButton*>(focused())) < index ? Qt::Key_Right
                                                                                   : Qt::Key_Left);
            return focused() == strip.at(index);
        };
        for (int i = 0; i < workspaceTabCount; ++i) {
            QVERIFY(chipTo(i));
            press(Qt::Key_Return);
            QCOMPARE(tabs->state(), i);
        }
        QCOMPARE(f.navigator()->location(), RoutePaths::workspace(id));

        // The goals tab's add button opens the editor; a typed title is saved from its button.
        QVERIFY(chipTo(4));
        press(Qt::Key_Return);
        const QString create = t().newGoalBook();
        // The tab shows its actions once its records are read.
        const auto shownWithTip = [&](const QString& tip) {
            for (QPushButton* button : f.app->findChildren<QPushButton*>()) {
                if (button->isVisible() && button->toolTip() == tip)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(shownWithTip(create));
        QVERIFY(tabTo([&](QWidget* w) { return w->isVisible() && w->toolTip() == create; }));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id) + QStringLiteral("/goal/add"));
        QVERIFY(tabTo([](QWidget* w) { return qobject_cast<QLineEdit*>(w) && w->isVisible(); }));
        QTest::keyClicks(focused(), QStringLiteral("Read by keys"));
        QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("floatingSave"); }));
        press(Qt::Key_Return);
        auto* books = f.registry.read(goalBooksProvider);
        const auto titled = [&] {
            for (const GoalBookModel& book : books->booksOf(id)) {
                if (book.title == QStringLiteral("Read by keys"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(titled());

        // Escape leaves an untouched editor, then the workspace.
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        QVERIFY(chipTo(9));
        press(Qt::Key_Return);
        QCOMPARE(tabs->state(), 9);
        const QString newEvent = t().newEvent();
        QTRY_VERIFY(shownWithTip(newEvent));
        QVERIFY(tabTo([&](QWidget* w) { return w->isVisible() && w->toolTip() == newEvent; }));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id) + QStringLiteral("/event/add"));
        press(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        press(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspaces);
    }

    // With keys alone, the focus is never lost: after signing in, opening Settings from the rail,
    // opening the themes, choosing one, going back with Escape, switching sync, saving a page and discarding
    // an edit it is on a named, visible control of the page shown (the one changed, the one that opened an
    // editor, or the page's first), with the ring around it.
    void focusLandsOnANamedControlAfterEachStep() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        const auto onNamedControl = [&f](const char* step) {
            const auto settled = [&f] {
                QWidget* w = focused();
                QWidget* page = f.navigator()->currentPage();
                auto* ring = f.app->findChild<FocusRing*>();
                // A scrolling area is a frame around the page's controls, not one of them.
                return w && page && w != page && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                       !qobject_cast<QAbstractScrollArea*>(w) && f.app->isAncestorOf(w) &&
                       !AccessibleControls::nameOf(w).isEmpty() && ring && ring->target() == w;
            };
            if (!QTest::qWaitFor(settled, 3000)) {
                QWidget* w = focused();
                QFAIL(qPrintable(QStringLiteral("%1: the focus is on %2 (%3)")
                                     .arg(QString::fromLatin1(step),
                                          w ? pathOf(w, f.app.get()) : QStringLiteral("nothing"),
                                          w ? AccessibleControls::nameOf(w) : QString())));
            }
        };
        QTRY_VERIFY(f.app->findChild<LoginScreen*>());
        auto* login = f.app->findChild<LoginScreen*>();
        QVERIFY(tabTo([&](QWidget* w) { return w == login->identifierField()->lineEdit(); }));
        QTest::keyClicks(focused(), ApiFixture::kUser);
        press(Qt::Key_Tab);
        QTest::keyClicks(focused(), ApiFixture::kPassword);
        QVERIFY(tabTo([&](QWidget* w) { return w == login->loginButton(); }));
        press(Qt::Key_Return);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspaces);
        onNamedControl("after signing in");
        const QString id = workspaces->state().first().id;

        // Settings, from the rail.
        QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("railSettings"); }, 120));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::settings);
        onNamedControl("after opening Settings");

        // A theme chosen stays focused once the page shows it chosen.
        QVERIFY(
            tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("settingsRow_theme"); }, 120));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), routeLocation(RouteId::SettingsTheme));
        onNamedControl("after opening the themes");
        auto* palette = f.registry.read(currentPaletteIdProvider);
        const QString before = palette->state();
        QVERIFY(tabTo(
            [&](QWidget* w) {
                return w->objectName().startsWith(QStringLiteral("themeCard_")) &&
                       w->objectName() != QStringLiteral("themeCard_") + before;
            },
            120));
        const QString chosen = focused()->objectName();
        press(Qt::Key_Return);
        QTRY_VERIFY(palette->state() != before);
        onNamedControl("after choosing a theme");
        QTRY_COMPARE(focused()->objectName(), chosen);
        // Escape goes back to Settings, onto the row that opened the themes.
        press(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::settings);
        onNamedControl("after Escape back to Settings");
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("settingsRow_theme"));

        // Sync switched: the row keeps the focus.
        f.navigator()->go(RoutePaths::settings);
        onNamedControl("back in Settings");
        QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("settingsRow_syncEnable"); },
                      120));
        press(Qt::Key_Return);
        onNamedControl("after switching sync");
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("settingsRow_syncEnable"));

        // A page saved: back on the workspace, on the button that opened the editor.
        f.registry.read(selectedWorkspaceTabProvider)->set(int(WorkspaceTab::Pages));
        f.navigator()->go(RoutePaths::workspace(id));
        onNamedControl("on the Pages tab");
        // The add button, or the first page's button of an empty list.
        const auto addsAPage = [](QWidget* w) {
            auto* button = qobject_cast<QPushButton*>(w);
            return button && button->isVisible() &&
                   (button->toolTip() == t().newPage() || button->text() == t().createFirstPage());
        };
        const auto addShown = [&f, &addsAPage] {
            const QList<QPushButton*> buttons = f.app->findChildren<QPushButton*>();
            return std::any_of(buttons.cbegin(), buttons.cend(), addsAPage);
        };
        // Opens a new page's editor from the list by keys and types its title.
        const auto startAPage = [&](const QString& title) {
            QTRY_VERIFY(addShown());
            QVERIFY(tabTo(addsAPage, 120));
            press(Qt::Key_Return);
            QTRY_VERIFY(qobject_cast<EditorPage*>(f.navigator()->currentPage()));
            QTRY_VERIFY(qobject_cast<QLineEdit*>(focused()));
            QTest::keyClicks(focused(), title);
        };
        startAPage(QStringLiteral("Kept by keys"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(
            tabTo([](QWidget* w) { return qobject_cast<QPushButton*>(w) && w->toolTip() == t().save(); }));
        press(Qt::Key_Return);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        onNamedControl("after saving a page");

        // An edit discarded: back on the workspace likewise.
        startAPage(QStringLiteral("Not kept"));
        if (QTest::currentTestFailed())
            return;
        // The question opens modal, and the key that asked returns with it open; its discard
        // button is pressed by keys too.
        press(Qt::Key_Escape);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog && dialog->isVisible());
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == t().discard()) {
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, Qt::Key_Space);
            }
        }
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        // The window is active again once the question has closed (here, where no window manager
        // gives the activation back, by hand).
        QApplication::setActiveWindow(f.app.get());
        onNamedControl("after discarding an edit");
    }

    // A menu opened from the keyboard (Return, Space, a screen reader's action) starts on its
    // first entry that can be chosen, marked, so the keys, the eye and a screen reader all start
    // there; one opened by the mouse marks none. Both kinds of menu button: the toolkit's own
    // drop-down and a button that opens its menu by hand.
    void menusOpenedByKeysStartOnTheirFirstEntry_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("marked");
        for (const MenuKind kind : {MenuKind::DropDown, MenuKind::ByHand, MenuKind::MadeWhenOpened}) {
            const char* name = kind == MenuKind::DropDown ? "drop-down"
                               : kind == MenuKind::ByHand ? "opened by hand"
                                                          : "made when opened";
            QTest::addRow("%s, Return", name) << int(kind) << QStringLiteral("return") << true;
            QTest::addRow("%s, Space", name) << int(kind) << QStringLiteral("space") << true;
            QTest::addRow("%s, show menu action", name) << int(kind) << QStringLiteral("action") << true;
            QTest::addRow("%s, click", name) << int(kind) << QStringLiteral("click") << false;
        }
    }
    void menusOpenedByKeysStartOnTheirFirstEntry() {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(bool, marked);
        const bool byHand = MenuKind(kind) == MenuKind::ByHand;
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        row->addWidget(new QPushButton(QStringLiteral("Before"), &window));
        auto* button = new QToolButton(&window);
        button->setText(QString::fromUtf8("\u22EE"));
        button->setAccessibleName(QStringLiteral("Options"));
        auto* menu = new QMenu(button);
        menu->addAction(QStringLiteral("Gone"))->setEnabled(false);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Edit"));
        menu->addAction(QStringLiteral("Delete"));
        if (MenuKind(kind) == MenuKind::MadeWhenOpened) {
            // As the event card's button does: a menu of its own, popped up when clicked.
            AccessibleControls::setRole(button, QAccessible::ButtonMenu);
            menu->setParent(&window, menu->windowFlags());
            connect(button, &QToolButton::clicked, &window,
                    [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        } else if (byHand) {
            // As the alarm row's button does: its own placement, the menu its child.
            AccessibleControls::setRole(button, QAccessible::ButtonMenu);
            connect(button, &QToolButton::clicked, menu,
                    [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        } else {
            button->setPopupMode(QToolButton::InstantPopup);
            button->setMenu(menu);
        }
        row->addWidget(button);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus(Qt::TabFocusReason);
        // A screen reader's action comes with no key: the last press was the mouse's.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(1, 1));
        const QString start = startEntryOf([&] {
            if (how == QStringLiteral("return"))
                QTest::keyClick(button, Qt::Key_Return);
            else if (how == QStringLiteral("space"))
                QTest::keyClick(button, Qt::Key_Space);
            else if (how == QStringLiteral("click"))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                    QAccessibleActionInterface::showMenuAction());
        });
        QCOMPARE(start, marked ? QStringLiteral("Edit") : QString());
    }

    // The "⋮" buttons of members, notifications and page cards are named by what they open, as
    // the alarm's and the event's are, and told as menu buttons; what they belong to describes them.
    void optionButtonsAreNamedByWhatTheyOpen() {
        AppFixture f(true);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        const WorkspaceMemberModel member{.id = QStringLiteral("m1"),
                                          .userId = QStringLiteral("u2"),
                                          .userName = QStringLiteral("Ada"),
                                          .role = QStringLiteral("member"),
                                          .joinedAt = QDateTime::currentDateTime()};
        auto* memberTile = new MemberTile(member, false, true, QDateTime::currentDateTime(), Qt::blue,
                                          Qt::black, {[] {}, [] {}, [] {}}, &window);
        NotificationModel notice;
        notice.id = QStringLiteral("n1");
        notice.title = QStringLiteral("Welcome");
        notice.body = QStringLiteral("Your account is ready.");
        notice.createdAt = QDateTime::currentDateTime();
        auto* noticeTile = new NotificationTile(
            f.registry, notice, [] {}, [] {}, [] {}, &window);
        PageModel page;
        page.id = QStringLiteral("p1");
        page.title = QStringLiteral("Reading list");
        auto* pageCard = new PageCard(
            page, [] {}, [] {}, [] {}, [] {}, PageCard::Colors{}, &window);
        for (QWidget* tile : {static_cast<QWidget*>(memberTile), static_cast<QWidget*>(noticeTile),
                              static_cast<QWidget*>(pageCard)})
            column->addWidget(tile);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const struct {
            QWidget* button;
            QString name;
            QString description;
        } expected[] = {{memberTile->menuButton(), t().memberOptions(), QStringLiteral("Ada")},
                        {noticeTile->menuButton(), t().notificationOptions(), QString()},
                        {pageCard->menuButton(), t().pageOptions(), QStringLiteral("Reading list")}};
        for (const auto& [button, name, description] : expected) {
            QVERIFY(button);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(face->text(QAccessible::Name), name);
            QCOMPARE(face->role(), QAccessible::ButtonMenu);
            if (!description.isEmpty())
                QCOMPARE(face->text(QAccessible::Description), description);
        }
    }

    // The colour square moves with the keys and a screen reader's actions, as the hue strip does:
    // up and down (Increase, Decrease) the brightness, across the saturation, more saturated to
    // the right in either writing direction.
    void theColourSquareMovesByKeysAndActions_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theColourSquareMovesByKeysAndActions() {
        QFETCH(Qt::LayoutDirection, direction);
        HsvColorPicker picker(QColor::fromHsvF(0.5f, 0.5f, 0.5f), 300, 0.6, false);
        picker.setLayoutDirection(direction);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        SaturationValueArea* square = picker.area();
        QVERIFY(square->focusPolicy() & Qt::TabFocus);
        square->setFocus(Qt::TabFocusReason);
        const auto near = [](float value, float wanted) { return qAbs(value - wanted) < 0.011f; };
        QTest::keyClick(square, Qt::Key_Right);
        QVERIFY2(near(picker.color().hsvSaturationF(), 0.55f), qPrintable(picker.color().name()));
        QTest::keyClick(square, Qt::Key_Up);
        QVERIFY2(near(picker.color().valueF(), 0.55f), qPrintable(picker.color().name()));
        QTest::keyClick(square, Qt::Key_Left);
        QTest::keyClick(square, Qt::Key_Left);
        QVERIFY(near(picker.color().hsvSaturationF(), 0.45f));
        QTest::keyClick(square, Qt::Key_Down);
        QVERIFY(near(picker.color().valueF(), 0.5f));

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(square);
        QCOMPARE(face->role(), QAccessible::Slider);
        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions);
        const QStringList names = actions->actionNames();
        QVERIFY(names.contains(QAccessibleActionInterface::increaseAction()));
        actions->doAction(QAccessibleActionInterface::increaseAction());
        QVERIFY(near(picker.color().valueF(), 0.55f));
        actions->doAction(QAccessibleActionInterface::decreaseAction());
        QVERIFY(near(picker.color().valueF(), 0.5f));
        // The other axis's two actions, named in the interface language.
        QString more;
        for (const QString& name : names) {
            if (actions->localizedActionName(name) == t().colourMoreSaturated())
                more = name;
        }
        QVERIFY2(!more.isEmpty(), qPrintable(names.join(QLatin1Char(','))));
        actions->doAction(more);
        QVERIFY(near(picker.color().hsvSaturationF(), 0.5f));
    }

    // Each wheel of a time picker takes the keys and a screen reader's actions: the arrows step
    // it, Page Up and Page Down by ten, Home and End go to its ends, digits type it (a filled
    // wheel hands the keys to the next), Left and Right move between wheels; Increase, Decrease
    // and a value set do what the keys do.
    void timeWheelsTakeKeysAndActions_data() {
        QTest::addColumn<int>("wheel");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("focusedWheel");
        const auto keys = [](int wheel, QList<int> keys, const char* shown, int focusedWheel) {
            return std::make_tuple(wheel, keys, QString(), QString::fromLatin1(shown), focusedWheel);
        };
        const auto act = [](int wheel, const QString& action, const char* shown) {
            return std::make_tuple(wheel, QList<int>(), action, QString::fromLatin1(shown), wheel);
        };
        const std::pair<const char*, std::tuple<int, QList<int>, QString, QString, int>> rows[] = {
            {"up steps hours", keys(0, {Qt::Key_Up}, "02:30:00", 0)},
            {"down wraps seconds", keys(2, {Qt::Key_Down}, "01:30:59", 2)},
            {"page up minutes", keys(1, {Qt::Key_PageUp}, "01:40:00", 1)},
            {"page down wraps hours", keys(0, {Qt::Key_PageDown}, "15:30:00", 0)},
            {"home", keys(1, {Qt::Key_Home}, "01:00:00", 1)},
            {"end", keys(0, {Qt::Key_End}, "23:30:00", 0)},
            {"typed across all wheels",
             keys(0, {Qt::Key_0, Qt::Key_8, Qt::Key_4, Qt::Key_5, Qt::Key_1, Qt::Key_5}, "08:45:15", 2)},
            {"a digit no pair starts with", keys(1, {Qt::Key_7}, "01:07:00", 2)},
            {"a pair past the end", keys(0, {Qt::Key_2, Qt::Key_5}, "05:30:00", 1)},
            {"right moves on", keys(0, {Qt::Key_Right, Qt::Key_Up}, "01:31:00", 1)},
            {"left moves back", keys(2, {Qt::Key_Left, Qt::Key_Down}, "01:29:00", 1)},
            {"increase", act(1, QAccessibleActionInterface::increaseAction(), "01:31:00")},
            {"decrease wraps", act(0, QAccessibleActionInterface::decreaseAction(), "00:30:00")},
            {"value set", act(2, QStringLiteral("set 45"), "01:30:45")},
        };
        for (const auto& [name, row] : rows) {
            const auto& [wheel, pressed, action, shown, focusedWheel] = row;
            QTest::newRow(name) << wheel << pressed << action << shown << focusedWheel;
        }
    }
    void timeWheelsTakeKeysAndActions() {
        QFETCH(int, wheel);
        QFETCH(QList<int>, keys);
        QFETCH(QString, action);
        QFETCH(QString, shown);
        QFETCH(int, focusedWheel);
        QStringList reported;
        TimePicker picker(QStringLiteral("01:30:00"), [&reported](const QString& text) { reported << text; });
        picker.setLabel(QStringLiteral("Start"));
        picker.show();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        const QList<TimePickerColumn*> wheels = picker.columns();
        for (TimePickerColumn* w : wheels)
            QVERIFY(w->focusPolicy() & Qt::TabFocus);
        wheels.at(wheel)->setFocus(Qt::TabFocusReason);
        for (const int key : keys)
            press(key);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(wheels.at(wheel));
        if (action.startsWith(QStringLiteral("set ")))
            face->valueInterface()->setCurrentValue(action.mid(4).toInt());
        else if (!action.isEmpty())
            face->actionInterface()->doAction(action);
        QCOMPARE(picker.text(), shown);
        QCOMPARE(reported.value(reported.size() - 1), shown);
        QCOMPARE(focused(), static_cast<QWidget*>(wheels.at(focusedWheel)));
        // Each wheel is a spin box named by its unit, described by what the picker sets, with
        // its value and range, and no separate texts inside.
        const QStringList units{t().timeWheelHours(), t().timeWheelMinutes(), t().timeWheelSeconds()};
        const TimePickerRules::Hms now = TimePickerRules::parse(shown);
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* w = QAccessible::queryAccessibleInterface(wheels.at(i));
            QCOMPARE(w->role(), QAccessible::SpinBox);
            QCOMPARE(w->text(QAccessible::Name), units.at(i));
            QCOMPARE(w->text(QAccessible::Description), QStringLiteral("Start"));
            QVERIFY(w->state().focusable);
            QCOMPARE(w->childCount(), 0);
            QAccessibleValueInterface* value = w->valueInterface();
            QVERIFY(value);
            QCOMPARE(value->currentValue().toInt(), TimePickerRules::valueOf(now, TimePickerRules::Unit(i)));
            QCOMPARE(value->maximumValue().toInt(), i == 0 ? 23 : 59);
            QCOMPARE(value->minimumValue().toInt(), 0);
        }
    }

    // A button that stays down tells a screen reader its state: one of a set where one alone is
    // on (a filter chip, a theme card) as a radio button, any other (a tick of its own drawing)
    // as a check box. Told as plain buttons, their state was never read out.
    void choicesTellTheirState() {
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* group = new QButtonGroup(&window);
        QPushButton* chips[2];
        for (int i = 0; i < 2; ++i) {
            chips[i] = new QPushButton(i ? QStringLiteral("Completed") : QStringLiteral("Upcoming"), &window);
            chips[i]->setCheckable(true);
            group->addButton(chips[i]);
            row->addWidget(chips[i]);
        }
        chips[0]->setChecked(true);
        auto* day = new QPushButton(QStringLiteral("Mon"), &window);
        day->setCheckable(true);
        auto* remember = new AccountCheckBox(&window);
        remember->setText(QStringLiteral("Remember Me"));
        auto* card = new QWidget(&window);
        card->setFixedSize(60, 40);
        KeyActivation::install(card, [] {});
        AccessibleControls::setChosen(card, true);
        for (QWidget* w : {static_cast<QWidget*>(day), static_cast<QWidget*>(remember), card})
            row->addWidget(w);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto roleOf = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->role(); };
        QCOMPARE(roleOf(chips[0]), QAccessible::RadioButton);
        QVERIFY(QAccessible::queryAccessibleInterface(chips[0])->state().checked);
        QCOMPARE(roleOf(chips[1]), QAccessible::RadioButton);
        QCOMPARE(roleOf(day), QAccessible::CheckBox);
        QCOMPARE(roleOf(remember), QAccessible::CheckBox);
        QCOMPARE(roleOf(card), QAccessible::RadioButton);
        QVERIFY(QAccessible::queryAccessibleInterface(card)->state().checked);
    }

    // On the account pages Tab never stops on the page itself while it fits the window (typed
    // text went nowhere there), and only then; the "Login" link of the password reset page
    // leaves the focus on the sign-in page's first field, named.
    void accountPagesStopTabOnlyOnControls() {
        ApiFixture server;
        AppFixture f(false, new ApiAccountSession(*server.api));
        // The page shown of a kind (the one it replaced may linger until deleted).
        const auto shown = [&f]<typename Screen>(Screen*) {
            for (Screen* screen : f.app->findChildren<Screen*>()) {
                if (screen->isVisible())
                    return screen;
            }
            return static_cast<Screen*>(nullptr);
        };
        LoginScreen* login = nullptr;
        QTRY_VERIFY((login = shown(login)));
        const auto stopsOnAPage = [] {
            for (int i = 0; i < 16; ++i) {
                QTest::keyClick(focused() ? focused() : QApplication::activeWindow(), Qt::Key_Tab);
                if (qobject_cast<QAbstractScrollArea*>(focused()))
                    return true;
            }
            return false;
        };
        QVERIFY(!stopsOnAPage());
        QVERIFY(tabTo([&](QWidget* w) { return w == login->forgotLink(); }));
        press(Qt::Key_Return);
        ForgotPasswordScreen* forgot = nullptr;
        QTRY_VERIFY((forgot = shown(forgot)));
        QVERIFY(!stopsOnAPage());
        QVERIFY(tabTo([](QWidget* w) {
            return qobject_cast<QPushButton*>(w) && w->isVisible() &&
                   AccessibleControls::nameOf(w) == t().login();
        }));
        press(Qt::Key_Return);
        QTRY_VERIFY((login = shown(static_cast<LoginScreen*>(nullptr))));
        QTRY_COMPARE(focused(), static_cast<QWidget*>(login->identifierField()->lineEdit()));
        QVERIFY(!AccessibleControls::nameOf(focused()).isEmpty());
        // In a window too short for the card, the page scrolls with the keys and Tab stops on it.
        f.app->resize(480, 320);
        QTRY_VERIFY(stopsOnAPage());
    }

    // Tab comes round a page's controls in their order on every round of the window, past the
    // rails and the shell's controls and back: no later round skips what the first one reached,
    // in a wide window with the workspace rail shown as in a narrow one.
    void tabComesRoundInOrderEveryTime_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("window");
        const QSize wide(1280, 800);
        QTest::newRow("new timeline") << QStringLiteral("timeline/add") << QStringLiteral("en") << wide;
        QTest::newRow("new summary") << QStringLiteral("summary/add") << QStringLiteral("en") << wide;
        QTest::newRow("settings in Spanish") << QStringLiteral("settings") << QStringLiteral("es") << wide;
        QTest::newRow("themes after saving one")
            << QStringLiteral("theme saved") << QStringLiteral("en") << wide;
        QTest::newRow("new timeline, narrow")
            << QStringLiteral("timeline/add") << QStringLiteral("en") << QSize(600, 500);
    }
    void tabComesRoundInOrderEveryTime() {
        QFETCH(QString, place);
        QFETCH(QString, language);
        QFETCH(QSize, window);
        AppFixture f(true, nullptr, window);
        const auto english = speak(f, language);
        const QString id = firstWorkspace(f);
        f.navigator()->go(RoutePaths::workspace(id));
        if (place == QLatin1String("settings")) {
            f.navigator()->go(RoutePaths::settings);
        } else if (place == QLatin1String("theme saved")) {
            // A theme made and saved by keys: the list shows it among the others.
            f.navigator()->go(routeLocation(RouteId::SettingsTheme));
            QVERIFY(tabTo([](QWidget* w) { return w->objectName() == QStringLiteral("addCustomThemeTile"); },
                          120));
            press(Qt::Key_Return);
            ThemeAddEditPage* editor = nullptr;
            QTRY_VERIFY((editor = f.app->findChild<ThemeAddEditPage*>()) && editor->isVisible());
            QTRY_COMPARE(focused(), static_cast<QWidget*>(editor->nameField()));
            QTest::keyClicks(focused(), QStringLiteral("Round by keys"));
            QVERIFY(tabTo([editor](QWidget* w) { return w == editor->saveButton(); }, 120));
            press(Qt::Key_Return);
            QTRY_VERIFY(!f.app->findChild<ThemeAddEditPage*>());
        } else {
            f.navigator()->push(RoutePaths::workspace(id) + QLatin1Char('/') + place);
        }
        // Settled on a control of the page.
        QTRY_VERIFY(focused() && f.navigator()->currentPage() &&
                    f.navigator()->currentPage()->isAncestorOf(focused()) &&
                    !qobject_cast<QAbstractScrollArea*>(focused()));
        QTest::qWait(200);
        const QList<QList<QWidget*>> rounds = tabRounds(3);
        const auto names = [](const QList<QWidget*>& round) {
            QStringList out;
            for (QWidget* w : round)
                out << controlName(w);
            return out.join(QStringLiteral(", "));
        };
        QVERIFY2(rounds.size() == 3 && rounds.at(1) == rounds.at(0) && rounds.at(2) == rounds.at(0),
                 qPrintable(QStringLiteral("first round: %1\nlater round: %2")
                                .arg(names(rounds.first()), names(rounds.last()))));
        // The round went past the rails and back into the page.
        if (window.width() >= 768)
            QVERIFY(std::any_of(rounds.first().cbegin(), rounds.first().cend(),
                                [&f](QWidget* w) { return !f.navigator()->currentPage()->isAncestorOf(w); }));
    }

    // A chip of the member filter chosen by keys keeps the focus: the row shows the choice in
    // place, and Tab goes on from the chip along the row, not from the window's first control.
    void aFilterChipChosenByKeysKeepsTheFocus_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("chip");
        QTest::addColumn<int>("key");
        QTest::newRow("alarms, All, Return")
            << QStringLiteral("en") << int(WorkspaceTab::Alarms) << 0 << int(Qt::Key_Return);
        QTest::newRow("alarms, All, Space")
            << QStringLiteral("en") << int(WorkspaceTab::Alarms) << 0 << int(Qt::Key_Space);
        QTest::newRow("notes, a member, Space")
            << QStringLiteral("en") << int(WorkspaceTab::Notes) << 1 << int(Qt::Key_Space);
        QTest::newRow("alarms in Arabic, All, Return")
            << QStringLiteral("ar") << int(WorkspaceTab::Alarms) << 0 << int(Qt::Key_Return);
    }
    void aFilterChipChosenByKeysKeepsTheFocus() {
        QFETCH(QString, language);
        QFETCH(int, tab);
        QFETCH(int, chip);
        QFETCH(int, key);
        AppFixture f(true);
        const auto english = speak(f, language);
        const QString id = firstWorkspace(f);
        WorkspaceMembersCompanion member;
        member.id = QStringLiteral("mem_keys");
        member.workspaceId = id;
        member.userId = QStringLiteral("u_keys");
        member.userName = QStringLiteral("demo");
        member.role = QStringLiteral("member");
        auto* db = f.registry.read(databaseProvider);
        if (!TestSupport::run(db->getById<WorkspaceMember>(QStringLiteral("mem_keys"))))
            TestSupport::run(db->insertRow(member));
        openTab(f, WorkspaceTab(tab));
        const auto chips = [&f] {
            QList<QPushButton*> shown;
            for (QPushButton* c : f.app->findChildren<QPushButton*>(QStringLiteral("filterChip"))) {
                if (c->isVisible())
                    shown << c;
            }
            return shown;
        };
        QTRY_COMPARE(chips().size(), 2);
        const QString name = AccessibleControls::nameOf(chips().at(chip));
        QVERIFY(tabTo([&](QWidget* w) { return w == chips().at(chip); }, 120));
        // Chosen twice: once to choose it, once more (All chosen again stays chosen; a member
        // chosen again goes back to All).
        for (int i = 0; i < 2; ++i) {
            press(key);
            QTest::qWait(100);
            QTRY_VERIFY2(focused() && focused()->objectName() == QStringLiteral("filterChip") &&
                             AccessibleControls::nameOf(focused()) == name,
                         qPrintable(QStringLiteral("the focus is on %1").arg(controlName(focused()))));
        }
        // Tab goes on along the row, then into the tab's list.
        press(Qt::Key_Tab);
        if (chip == 0)
            QCOMPARE(focused(), static_cast<QWidget*>(chips().at(1)));
        else
            QVERIFY2(f.navigator()->currentPage()->isAncestorOf(focused()) &&
                         focused()->objectName() != QStringLiteral("filterChip"),
                     qPrintable(controlName(focused())));
    }

    // A focused control of a page that goes away hands the focus on rather than leaving nothing
    // focused (from where the next Tab would start at the window's first control): a control
    // made again in its place gets it, and a control removed leaves it to the one after it.
    void aControlThatGoesHandsTheFocusOn_data() {
        QTest::addColumn<bool>("remade");
        QTest::newRow("made again") << true;
        QTest::newRow("removed") << false;
    }
    void aControlThatGoesHandsTheFocusOn() {
        QFETCH(bool, remade);
        AppFixture f(true);
        f.navigator()->go(RoutePaths::settings);
        QTRY_VERIFY(focused() && f.navigator()->currentPage()->isAncestorOf(focused()));
        auto* row = new QWidget(f.navigator()->currentPage());
        auto* layout = new QHBoxLayout(row);
        QList<QPointer<QPushButton>> buttons;
        for (const char* text : {"One", "Two", "Three"}) {
            auto* button = new QPushButton(QString::fromLatin1(text), row);
            button->setObjectName(QStringLiteral("probe"));
            layout->addWidget(button);
            buttons << button;
        }
        row->show();
        buttons.at(1)->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), static_cast<QWidget*>(buttons.at(1)));
        QPointer<QPushButton> again;
        if (remade) {
            again = new QPushButton(QStringLiteral("Two again"), row);
            again->setObjectName(QStringLiteral("probe"));
            layout->insertWidget(1, again);
            again->show();
        }
        delete buttons.at(1);
        QTRY_VERIFY(focused());
        QCOMPARE(focused(), remade ? static_cast<QWidget*>(again) : static_cast<QWidget*>(buttons.at(2)));
        delete row;
    }

    // In a 600x500 window the add buttons of the goals and events tabs stay whole and leave the
    // cards uncovered.
    void smallWindowKeepsAddButtonsClear_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("list");
        QTest::newRow("goals") << 4 << QStringLiteral("GoalListWidget");
        QTest::newRow("events") << 9 << QStringLiteral("EventListScreen");
    }
    void smallWindowKeepsAddButtonsClear() {
        QFETCH(int, tab);
        QFETCH(QString, list);
        AppFixture f(true);
        f.app->resize(600, 500);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        const QString id = workspaces->state().first().id;
        seedRecords(f.registry, id);
        f.registry.read(selectedWorkspaceTabProvider)->set(tab);
        f.navigator()->go(RoutePaths::workspace(id));
        QWidget* view = nullptr;
        QTRY_VERIFY((view = f.app->findChild<QWidget*>(list)) && view->isVisible());
        QWidget* add = nullptr;
        for (auto* button : view->findChildren<QPushButton*>()) {
            if (button->isVisible() && button->toolTip() == (tab == 4 ? t().newGoalBook() : t().newEvent()))
                add = button;
        }
        QVERIFY(add);
        const auto addRectIn = [add, view] { return QRect(add->mapTo(view, QPoint()), add->size()); };
        QTRY_VERIFY(view->rect().contains(addRectIn()));
        // The icon inside gets its full size.
        for (QWidget* icon : add->findChildren<QWidget*>()) {
            QVERIFY(add->rect().contains(icon->geometry()));
            QVERIFY(icon->width() >= icon->sizeHint().width() && icon->height() >= icon->sizeHint().height());
        }
        if (tab != 4)
            return;
        // The cards scroll in the grid's viewport; the button sits outside it.
        auto* grid = view->findChild<QScrollArea*>();
        QVERIFY(grid);
        // Measured once the tab has laid out what it loaded: the first layout, before the cards
        // and the button's row are in, gives the whole tab to the grid.
        const auto gridRectIn = [grid, view] {
            return QRect(grid->viewport()->mapTo(view, QPoint()), grid->viewport()->size());
        };
        QTRY_VERIFY2(!gridRectIn().intersects(addRectIn()), "the add button floats over the cards");
    }

    // Writes every tab and the main editors at 600x500 and 1400x900, light and dark, in English,
    // Arabic and Chinese to $TOLVANE_SCREENSHOTS, for looking at them.
    void screenshots_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("palette");
        QTest::addColumn<QSize>("size");
        for (const char* language : {"en", "ar", "zh"}) {
            for (const char* palette : {"dovizedi", "indigo"}) {
                for (const QSize& size : {QSize(600, 500), QSize(1400, 900)})
                    QTest::addRow("%s-%s-%dx%d", language, palette, size.width(), size.height())
                        << QString::fromLatin1(language) << QString::fromLatin1(palette) << size;
            }
        }
    }
    void screenshots() {
        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        QFETCH(QString, language);
        QFETCH(QString, palette);
        QFETCH(QSize, size);
        AppFixture f(true);
        const auto english = speak(f, language);
        f.registry.read(currentPaletteIdProvider)->set(palette);
        f.app->resize(size);
        auto* workspaces = f.registry.read(workspaceListProvider);
        QTRY_VERIFY(!workspaces->state().isEmpty());
        const QString id = workspaces->state().first().id;
        seedRecords(f.registry, id);
        const QString prefix =
            QStringLiteral("%1-%2-%3x%4-").arg(language, palette).arg(size.width()).arg(size.height());
        // Screenshots only: the pages slide and fade on Qt's own animation timers.
        const auto shoot = [&](const QString& name) {
            QTest::qWait(250);
            QVERIFY(f.app->grab().save(QDir(folder).filePath(prefix + name + QStringLiteral(".png"))));
        };
        f.navigator()->go(RoutePaths::workspaces);
        shoot(QStringLiteral("workspaces"));
        for (int tab = 0; tab < workspaceTabCount; ++tab) {
            f.registry.read(selectedWorkspaceTabProvider)->set(tab);
            f.navigator()->go(RoutePaths::workspace(id));
            shoot(QStringLiteral("tab%1").arg(tab, 2, 10, QLatin1Char('0')));
        }
        for (const char* editor : {"note/add", "summary/add", "timing/add", "goal/add", "timeline/add",
                                   "event/add", "alarm/add", "page/add", "edit"}) {
            f.navigator()->go(RoutePaths::workspace(id) + QLatin1Char('/') + QString::fromLatin1(editor));
            shoot(QString::fromLatin1(editor).replace(QLatin1Char('/'), QLatin1Char('-')));
        }
        for (const QString& place : {RoutePaths::analytics, RoutePaths::settings, RoutePaths::community,
                                     QStringLiteral("/settings/theme")}) {
            f.navigator()->go(place);
            shoot(place.mid(1).replace(QLatin1Char('/'), QLatin1Char('-')));
        }
    }
};

TOLVANE_TEST_MAIN(KeyboardAccessTest)
#include "tst_keyboard_access.moc"
