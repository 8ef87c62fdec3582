#include "app/shell/app_shell_environment.h"
#include "app/shell/main_shell.h"
#include "app/tolvane_app.h"
#include "core/persistence/preferences.h"
#include "core/providers/registry.h"
#include "core/providers/theme_provider.h"
#include "core/router/router_notifier.h"
#include "core/router/ui/root_navigator.h"
#include "features/settings/providers/language_provider.h"
#include "features/workspaces/providers/workspace_providers.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/placeholder_screen.h"
#include "shared/widgets/snack_bar.h"
#include "support/disk_faults.h"
#include "support/test_main.h"
#include "support/ui/app_fixture.h"

#include <QDir>
#include <QLineEdit>

namespace {
// The page on top, by the name its placeholder shows, else by its class.
QString screenOf(const AppFixture& f) {
    QWidget* current = f.app->navigator()->currentPage();
    auto* page = qobject_cast<PlaceholderScreen*>(current);
    // Pages outside the shell stand under their own title bar.
    if (!page && current)
        page = current->findChild<PlaceholderScreen*>();
    if (page)
        return page->name();
    // A screen that is built already names itself by its class.
    return current ? QString::fromLatin1(current->metaObject()->className()) : QString();
}
} // namespace

class TolvaneAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A palette or a language picked while the disk is full is in use at once, is not saved (the
    // next start has the one saved before), and the window says so, with why.
    void aChoiceTheDiskCannotTakeIsToldAsNotSaved_data() {
        QTest::addColumn<bool>("palette");
        QTest::newRow("palette") << true;
        QTest::newRow("language") << false;
    }
    void aChoiceTheDiskCannotTakeIsToldAsNotSaved() {
        QFETCH(bool, palette);
#ifndef Q_OS_LINUX
        QSKIP("The file-size limit exists on Linux only");
#endif
        AppFixture f(false);
        f.registry.read(paletteIdPersistenceProvider);
        const QString key = palette ? QStringLiteral("palette_id") : QStringLiteral("language_code");
        const QString before = palette ? QStringLiteral("ocean") : QStringLiteral("de");
        const QString chosen = palette ? QStringLiteral("arctic") : QStringLiteral("en");
        QVERIFY(TestSupport::run(Preferences::save(key, before)));
        {
            const FileSizeLimit full(8);
            if (palette)
                f.registry.read(currentPaletteIdProvider)->set(chosen);
            else
                chooseLanguage(f.registry, chosen);
            Preferences::waitForWrites();
        }
        QTRY_VERIFY(SnackBar::current(f.app.get()));
        QCOMPARE(SnackBar::current(f.app.get())->text(), t().choiceNotSaved(t().syncReasonStoreFull()));
        QCOMPARE(palette ? f.registry.read(currentPaletteIdProvider)->state()
                         : f.registry.read(currentLanguageCodeProvider)->state(),
                 chosen);
        QCOMPARE(TestSupport::run(Preferences::load(key)), std::optional<QString>(before));
    }

    void firstFrameIsTheSignInPageUntilTheSessionIsBack() {
        AppFixture f(false);
        QCOMPARE(f.app->windowTitle(), QStringLiteral("Tolvane"));
        QCOMPARE(screenOf(f), QStringLiteral("LoginScreen"));
        f.signedIn = true;
        f.user.set(1);
        QCOMPARE(f.app->navigator()->location(), QStringLiteral("/workspaces"));
        QCOMPARE(screenOf(f), QStringLiteral("WorkspaceListScreen"));
        auto* shell = qobject_cast<MainShell*>(f.app->navigator()->shell());
        QVERIFY(shell);
        QCOMPARE(shell->mode(), MainShell::Mode::Desktop);
        QCOMPARE(shell->titleBar()->height(), 56);
    }

    void localeFollowsTheLanguageCode() {
        AppFixture f(true);
        f.languageCode.set(QStringLiteral("ar"));
        QCOMPARE(QLocale().language(), QLocale::Arabic);
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        f.languageCode.set(QStringLiteral("zh-Hans"));
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QTRY_COMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        f.languageCode.set(QStringLiteral("xx"));
        QCOMPARE(QLocale().language(), QLocale::English);
        f.languageCode.set(QStringLiteral("en"));
    }

    // A change of the user's state that keeps the user signed in (a refreshed token, the ban
    // check finding nothing) leaves the open pages and their typed text alone; signing out
    // starts again at the sign-in page. A page pushed without a path sits under the title bar.
    void navigationKeptAcrossAStateChangeThatKeepsTheUserSignedIn() {
        AppFixture f(true);
        RootNavigator* navigator = f.app->navigator();
        navigator->go(QStringLiteral("/settings"));
        navigator->push(QStringLiteral("/notifications"));
        auto* editor = new QLineEdit;
        QPointer<QWidget> page = editor;
        navigator->pushPage(editor);
        editor->setText(QStringLiteral("half-typed"));
        QTRY_VERIFY(editor->isVisible());
        auto* shell = qobject_cast<MainShell*>(navigator->shell());
        QVERIFY(shell->titleBar()->isVisible());
        QVERIFY(editor->mapTo(f.app.get(), QPoint(0, 0)).y() >= shell->titleBar()->height());

        f.user.set(f.user.state() + 1);
        QCoreApplication::processEvents();
        QVERIFY(page);
        QCOMPARE(editor->text(), QStringLiteral("half-typed"));
        QCOMPARE(navigator->currentPage(), editor);
        QCOMPARE(navigator->location(), QStringLiteral("/notifications"));

        f.signedIn = false;
        f.user.set(f.user.state() + 1);
        QCOMPARE(navigator->location(), QStringLiteral("/login"));
        QTRY_VERIFY(page.isNull());
    }

    // Escape goes back as the back button would: the plain page first, then the pushed route;
    // at the first page it does nothing.
    void escapeClosesPushedPages() {
        AppFixture f(true);
        RootNavigator* navigator = f.app->navigator();
        navigator->push(QStringLiteral("/notifications"));
        auto* plain = new QLineEdit;
        navigator->pushPage(plain);
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_Escape);
        QCOMPARE(navigator->location(), QStringLiteral("/notifications"));
        QVERIFY(navigator->currentPage() != plain);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(navigator->location(), QStringLiteral("/workspaces"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(navigator->location(), QStringLiteral("/workspaces"));
        QCOMPARE(screenOf(f), QStringLiteral("WorkspaceListScreen"));
    }

    // Writes the wide and narrow layouts to $TOLVANE_SCREENSHOTS, for looking at them.
    void screenshots() {
        const QString folder = qEnvironmentVariable("TOLVANE_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("TOLVANE_SCREENSHOTS is not set");
        AppFixture f(true);
        f.registry.read(workspaceListProvider)
            ->set({{QStringLiteral("w1"), QStringLiteral("Home"), QStringLiteral("🏠"),
                    QStringLiteral("#E85B4E")},
                   {QStringLiteral("w2"), QStringLiteral("Work"), QString(), QStringLiteral("#2E9E6B")},
                   {QStringLiteral("w3"), QStringLiteral("Study"), QStringLiteral("📚"),
                    QStringLiteral("#3B82F6")}});
        f.registry.read(selectedWorkspaceIdProvider)->set(QStringLiteral("w2"));
        // Screenshots only: the shell's slides and fades run on Qt's own animation timers.
        QTest::qWait(300);
        QVERIFY(f.app->grab().save(QDir(folder).filePath(QStringLiteral("wide.png"))));
        f.app->resize(600, 800);
        QTest::qWait(300);
        QVERIFY(f.app->grab().save(QDir(folder).filePath(QStringLiteral("narrow.png"))));
        f.app->navigator()->go(QStringLiteral("/settings/theme"));
        QTest::qWait(100);
        QVERIFY(f.app->grab().save(QDir(folder).filePath(QStringLiteral("narrow-theme.png"))));
        f.registry.read(currentPaletteIdProvider)->set(QStringLiteral("dovizedi"));
        f.app->resize(1280, 800);
        f.app->navigator()->go(QStringLiteral("/analytics"));
        QTest::qWait(400);
        QVERIFY(f.app->grab().save(QDir(folder).filePath(QStringLiteral("wide-light.png"))));
    }
};

TOLVANE_TEST_MAIN(TolvaneAppTest)
#include "tst_tolvane_app.moc"
