#include "core/providers/registry.h"
#include "core/providers/title_bar_provider.h"
#include "shared/widgets/page_title.h"
#include "support/test_main.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// A window whose stack holds a screen and a page that can be laid over it, as the navigator
// does.
struct Window {
    Window() {
        stack.resize(600, 400);
        stack.addWidget(screen);
        stack.addWidget(over);
    }
    QString title() const { return registry.read(titleBarProvider)->state(); }
    // The title the bar shows once pending steps have run.
    QString settledTitle() const {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return title();
    }

    mutable Registry registry;
    QStackedWidget stack;
    QWidget* screen = new QWidget;
    QWidget* over = new QWidget;
};
} // namespace

class PageTitleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPageNamesTheBarAgainWhenItComesBack() {
        Window w;
        PageTitle::bind(w.registry, w.screen, [] { return QStringLiteral("Workspace"); });
        PageTitle::bind(w.registry, w.over, [] { return QStringLiteral("New Timeline"); });
        w.stack.show();
        QCOMPARE(w.settledTitle(), QStringLiteral("Workspace"));
        w.stack.setCurrentWidget(w.over);
        QCOMPARE(w.settledTitle(), QStringLiteral("New Timeline"));
        w.stack.setCurrentWidget(w.screen);
        QCOMPARE(w.settledTitle(), QStringLiteral("Workspace"));
    }

    void aPageOffScreenNeverTakesTheBar() {
        Window w;
        PageTitle* editor =
            PageTitle::bind(w.registry, w.over, [] { return QStringLiteral("New Timeline"); });
        PageTitle::bind(w.registry, w.screen, [] { return QStringLiteral("Workspace"); });
        w.stack.show();
        QCOMPARE(w.settledTitle(), QStringLiteral("Workspace"));
        // An answer that arrives for a page the user has left.
        editor->refresh();
        QCOMPARE(w.title(), QStringLiteral("Workspace"));
        // An empty text (nothing loaded yet) leaves the bar as it is.
        w.stack.setCurrentWidget(w.over);
        QCOMPARE(w.settledTitle(), QStringLiteral("New Timeline"));
        PageTitle::bind(w.registry, new QWidget(w.over), [] { return QString(); });
        PageTitle::of(w.over)->refresh();
        QCOMPARE(w.title(), QStringLiteral("New Timeline"));
    }

    void theTitleFollowsTheLanguage() {
        Window w;
        QString language = QStringLiteral("Login");
        PageTitle::bind(w.registry, w.screen, [&language] { return language; });
        w.stack.show();
        QCOMPARE(w.settledTitle(), QStringLiteral("Login"));
        language = QStringLiteral("تسجيل الدخول");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w.screen, &change);
        QCOMPARE(w.title(), language);
        // A page that is covered waits until it shows again.
        w.stack.setCurrentWidget(w.over);
        w.registry.read(titleBarProvider)->set(QStringLiteral("Other"));
        language = QStringLiteral("Anmelden");
        QCoreApplication::sendEvent(w.screen, &change);
        QCOMPARE(w.title(), QStringLiteral("Other"));
        w.stack.setCurrentWidget(w.screen);
        QCOMPARE(w.settledTitle(), language);
    }

    // A screen with tabs: the tab that names itself (the timer) names the bar while it shows; the
    // other tabs leave the screen's own title.
    void theInnermostPageOnScreenWins() {
        Window w;
        auto* tabs = new QStackedWidget(w.screen);
        auto* column = new QVBoxLayout(w.screen);
        column->addWidget(tabs);
        auto* notes = new QWidget;
        auto* timer = new QWidget;
        tabs->addWidget(notes);
        tabs->addWidget(timer);
        PageTitle* screen = PageTitle::bind(w.registry, w.screen, [] { return QStringLiteral("Personal"); });
        PageTitle::bind(w.registry, timer, [] { return QStringLiteral("Timer"); });
        w.stack.show();
        QCOMPARE(w.settledTitle(), QStringLiteral("Personal"));
        tabs->setCurrentWidget(timer);
        QCOMPARE(w.settledTitle(), QStringLiteral("Timer"));
        w.stack.setCurrentWidget(w.over);
        w.registry.read(titleBarProvider)->set(QStringLiteral("Timer Detail"));
        w.stack.setCurrentWidget(w.screen);
        QCOMPARE(w.settledTitle(), QStringLiteral("Timer"));
        tabs->setCurrentWidget(notes);
        screen->refresh();
        QCOMPARE(w.title(), QStringLiteral("Personal"));
    }
};

TOLVANE_TEST_MAIN(PageTitleTest)
#include "tst_page_title.moc"
