#include "app/shell/app_shell_environment.h"
#include "app/tolvane_app.h"
#include "core/database/database_provider.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/title_bar_provider.h"
#include "core/router/route_location.h"
#include "core/router/route_table.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "core/sync/sync_service.h"
#include "core/utils/clock.h"
#include "core/utils/shortcut_table.h"
#include "features/auth/providers/account_session.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/events/providers/event_provider.h"
#include "features/goals/providers/goal_provider.h"
#include "features/notes/providers/note_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "features/workspaces/screens/workspace_tab_views.h"
#include "features/workspaces/widgets/workspace_tile.h"
#include "i18n/gen/text_keys.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/accessible_controls.h"
#include "shared/widgets/app_keyboard.h"
#include "shared/widgets/editor_page.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/shortcuts_dialog.h"
#include "shared/widgets/tap_gestures.h"
#include "shared/widgets/themed_text_field.h"
#include "support/api_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/ui/api_account_session.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>
#include <QTimer>

namespace {
// The whole root view over a real registry, signed in (or not) by a switch the test holds.
class AppFixture {
public:
    // Signed in (or not) by the switch; with a session, signed in by that session instead.
    explicit AppFixture(bool signedIn, AccountSession* session = nullptr)
        : signedIn(signedIn) {
        env = std::make_unique<AppShellEnvironment>(
            registry, AppShellEnvironment::UserSource{&user, [this] { return shellUser; },
                                                      [this](QWidget*) {
                                                          this->signedIn = false;
                                                          user.set(user.state() + 1);
                                                      }});
        if (session) {
            registry.override(accountSessionProvider, session);
            routers = std::make_unique<RouterNotifier>(
                session, [session] { return session->view().status == AccountView::Status::authenticated; });
        } else {
            routers = std::make_unique<RouterNotifier>(&user, [this] { return this->signedIn; });
        }
        app = std::make_unique<TolvaneApp>(registry, *routers, languageCode, *env);
        app->resize(1280, 800);
        app->show();
        QApplication::setActiveWindow(app.get());
        if (!QTest::qWaitForWindowActive(app.get()))
            qWarning("the window did not become active");
    }

    RootNavigator* navigator() const { return app->navigator(); }

    Registry registry;
    StateHolder<int> user{0};
    ShellUser shellUser{.username = QStringLiteral("maria")};
    bool signedIn;
    StateHolder<QString> languageCode{QStringLiteral("en")};
    std::unique_ptr<AppShellEnvironment> env;
    std::unique_ptr<RouterNotifier> routers;
    std::unique_ptr<TolvaneApp> app;
};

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

QString withIds(QString pattern) {
    return pattern.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("x1"));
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
        QTimer::singleShot(0, [] {
            // The question opens modal; its discard button is pressed by keys too.
            (void)QTest::qWaitFor([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); },
                                  3000);
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == t().discard()) {
                    button->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(button, Qt::Key_Space);
                }
            }
        });
        press(Qt::Key_Escape);
        QTRY_COMPARE(f.navigator()->location(), RoutePaths::workspace(id));
        // The window is active again once the question has closed (here, where no window manager
        // gives the activation back, by hand).
        QApplication::setActiveWindow(f.app.get());
        onNamedControl("after discarding an edit");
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
        const auto english = qScopeGuard([&f] {
            f.languageCode.set(QStringLiteral("en"));
            TestSupport::run(LocaleSettings::current().setLocale(AppLocale::en));
        });
        f.languageCode.set(language);
        TestSupport::run(LocaleSettings::current().setLocale(AppLocaleUtils::instance().parse(language)));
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
