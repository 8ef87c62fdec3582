#pragma once

#include "app/walked_app.h"
#include "core/router/route_table.h"
#include "features/auth/screens/account_pages.h"
#include "features/auth/screens/forgot_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/signup_screen.h"
#include "features/auth/screens/two_factor_screen.h"
#include "features/auth/widgets/account_frame.h"
#include "features/auth/widgets/two_factor_digits.h"
#include "shared/widgets/plain_text_label.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/themed_text_field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>
#include <functional>
#include <utility>

// The account pages as the user moves through them: the sign-in page at the bottom, the
// password-reset page pushed over a sign-in page, and the sign-in, sign-up and two-factor pages
// in place of one another. One letter per page, bottom first: L sign-in, F reset, S sign-up,
// T two-factor.
class AccountWalk {
public:
    explicit AccountWalk(WalkedApp& app)
        : _app(app) {}

    // The pages shown are the ones expected, each page's first frame has passed (its inputs are
    // registered) and its form works: an empty submit is refused with a message in the window,
    // and neither Alt+Left nor Escape on the first page goes anywhere.
    bool whole(const QString& context) {
        userPause();
        QWidget* top = current();
        if (!_app.navigator() || _app.navigator()->location() != RoutePaths::login)
            return fail(context, QStringLiteral("not on the sign-in route: ") + _app.navigator()->location());
        if (!top || !top->inherits(classOf(_pages.back())))
            return fail(context, QStringLiteral("top page is ") +
                                     (top ? QString::fromLatin1(top->metaObject()->className()) : QString()));
        if (stack()->depth() != _pages.size())
            return fail(context,
                        QStringLiteral("%1 pages, %2 expected").arg(stack()->depth()).arg(_pages.size()));
        if (!QTest::qWaitFor([&] { return top->isVisible() && _app.title() == titleOf(_pages.back()); }))
            return fail(context, QStringLiteral("first frame not shown; title ") + _app.title());
        if (!stays(Qt::Key_Left, Qt::AltModifier) || (_pages.size() == 1 && !stays(Qt::Key_Escape)))
            return fail(context, QStringLiteral("a key that goes nowhere moved the pages"));
        if (_pages.back() != QLatin1Char('T') && !refusesEmpty())
            return fail(context, QStringLiteral("an empty form was not refused with a message"));
        return true;
    }

    // One step of the walk; false when it cannot be made from the page shown.
    bool step(QChar what, Press how) {
        const QChar top = _pages.back();
        QWidget* page = current();
        if (what == QLatin1Char('E')) {
            if (_pages.size() > 1)
                _pages.chop(1);
            key(page, Qt::Key_Escape);
            return true;
        }
        if (what == QLatin1Char('F') && top == QLatin1Char('L')) {
            press(static_cast<LoginScreen*>(page)->forgotLink(), how);
            _pages += QLatin1Char('F');
            return true;
        }
        if (what == QLatin1Char('S') && top == QLatin1Char('L')) {
            press(static_cast<LoginScreen*>(page)->signupRow()->link(), how);
            _pages.back() = QLatin1Char('S');
            return true;
        }
        if (what == QLatin1Char('R') && top == QLatin1Char('F')) {
            auto* reset = static_cast<ForgotPasswordScreen*>(page);
            reset->emailField()->lineEdit()->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(reset->emailField()->lineEdit(), QStringLiteral("demo@example.test"));
            key(page, Qt::Key_Return);
            return QTest::qWaitFor([reset] { return reset->sentText()->isVisible(); });
        }
        if (what == QLatin1Char('W') && top == QLatin1Char('L')) {
            auto* login = static_cast<LoginScreen*>(page);
            signIn(kDemo, QStringLiteral("not-the-password"));
            return QTest::qWaitFor([login] {
                return login->frame()->failureLine() && login->frame()->failureLine()->isVisible() &&
                       !login->loginButton()->isLoading();
            });
        }
        if (what == QLatin1Char('T') && top == QLatin1Char('L')) {
            signIn(kTwoFactorUser);
            _pages.back() = QLatin1Char('T');
            return QTest::qWaitFor([this] { return qobject_cast<TwoFactorScreen*>(current()) != nullptr; });
        }
        if (what == QLatin1Char('C') && top == QLatin1Char('T')) {
            static_cast<TwoFactorScreen*>(page)->digits()->boxes().constFirst()->setFocus(
                Qt::OtherFocusReason);
            // Each digit where the keyboard is: the boxes hand the focus on.
            for (const QChar digit : QStringLiteral("123456"))
                QTest::keyClick(QApplication::focusWidget(), digit.toLatin1());
            _signedIn = true;
            return true;
        }
        if (what == QLatin1Char('U') && top == QLatin1Char('S')) {
            auto* signup = static_cast<SignupScreen*>(page);
            for (auto [field, text] : {std::pair{signup->emailField(), QStringLiteral("new@example.test")},
                                       std::pair{signup->usernameField(), QStringLiteral("newcomer")},
                                       std::pair{signup->passwordField(), kDemoPassword},
                                       std::pair{signup->confirmField(), kDemoPassword}})
                QTest::keyClicks(field->lineEdit(), text);
            press(signup->agreeBox(), how);
            press(signup->createButton(), how);
            _signedIn = true;
            return true;
        }
        if (what == QLatin1Char('L') && top != QLatin1Char('L')) {
            AccountLinkRow* back = top == QLatin1Char('F')
                                       ? static_cast<ForgotPasswordScreen*>(page)->backRow()
                                   : top == QLatin1Char('S') ? static_cast<SignupScreen*>(page)->loginRow()
                                                             : static_cast<TwoFactorScreen*>(page)->backRow();
            press(back->link(), how);
            _pages.back() = QLatin1Char('L');
            return true;
        }
        return false;
    }

    // Signs in from the sign-in page as the user types it: name, Tab, password, Return.
    bool signIn(const QString& user = kDemo, const QString& password = kDemoPassword) {
        auto* login = qobject_cast<LoginScreen*>(current());
        if (!login)
            return false;
        login->identifierField()->lineEdit()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), user);
        key(login, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), password);
        key(login, Qt::Key_Return);
        return true;
    }

    // Signed in: the workspace list shows.
    bool inWorkspaces() {
        const bool shown = QTest::qWaitFor([&] {
            QWidget* page = _app.navigator()->currentPage();
            return _app.signedIn() && _app.navigator()->location() == RoutePaths::workspaces && page &&
                   page->inherits("WorkspaceListScreen") && page->isVisible();
        });
        return shown ||
               fail(QStringLiteral("sign-in"),
                    QStringLiteral("not in the workspaces: ") + _app.navigator()->location() +
                        QStringLiteral(", ") +
                        _app.registry().read(authProvider)->state().errorMessage.value_or(QString()));
    }

    QString pages() const { return _pages; }
    // A step that ends in a sign-in (a sign-up, a second factor) was made.
    bool signedIn() const { return _signedIn; }

private:
    static const char* classOf(QChar page) {
        switch (page.toLatin1()) {
        case 'F':
            return "ForgotPasswordScreen";
        case 'S':
            return "SignupScreen";
        case 'T':
            return "TwoFactorScreen";
        default:
            return "LoginScreen";
        }
    }
    static QString titleOf(QChar page) {
        switch (page.toLatin1()) {
        case 'F':
            return QStringLiteral("Forgot Password");
        case 'S':
            return QStringLiteral("Sign Up");
        case 'T':
            return QStringLiteral("Two Factor");
        default:
            return QStringLiteral("Login");
        }
    }

    AccountPages* stack() const { return _app.window()->findChild<AccountPages*>(); }
    QWidget* current() const { return stack() ? stack()->current() : nullptr; }

    bool fail(const QString& context, const QString& what) {
        qWarning().noquote() << context << "after" << _pages << ":" << what;
        return false;
    }

    bool stays(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* before = current();
        const int depth = stack()->depth();
        key(before, k, modifiers);
        QCoreApplication::processEvents();
        return current() == before && stack()->depth() == depth && before->isVisible();
    }

    // Empties the page's fields and presses its button.
    bool refusesEmpty() {
        QWidget* page = current();
        for (QLineEdit* field : page->findChildren<QLineEdit*>())
            field->clear();
        SnackBar::hideCurrent(_app.window());
        AccountPrimaryButton* button = nullptr;
        if (auto* login = qobject_cast<LoginScreen*>(page))
            button = login->loginButton();
        else if (auto* reset = qobject_cast<ForgotPasswordScreen*>(page))
            button = reset->sendButton();
        else if (auto* signup = qobject_cast<SignupScreen*>(page))
            button = signup->createButton();
        if (!button || !button->isVisible())
            return true;
        // A request of the page still under way (a reset link) holds the button until it ends.
        if (!QTest::qWaitFor([button] { return !button->isLoading(); }))
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        SnackBar* message = SnackBar::current(_app.window());
        return message && !message->text().isEmpty() && current() == page;
    }

    WalkedApp& _app;
    QString _pages = QStringLiteral("L");
    bool _signedIn = false;
};

// Every order of the account links (F reset, L sign-in, S sign-up) and Escape (E) the pages
// allow, `depth` steps long; the shorter orders are the walk's own beginnings.
inline QStringList accountOrders(int depth) {
    QStringList done;
    const std::function<void(QString, QString)> walk = [&](QString pages, QString order) {
        if (order.size() == depth) {
            done << order;
            return;
        }
        const QChar top = pages.back();
        QString moves;
        if (top == QLatin1Char('L'))
            moves = QStringLiteral("FS");
        else
            moves = QStringLiteral("L");
        if (pages.size() > 1)
            moves += QLatin1Char('E');
        for (const QChar move : moves) {
            QString next = pages;
            if (move == QLatin1Char('F'))
                next += move;
            else if (move == QLatin1Char('E'))
                next.chop(1);
            else
                next.back() = move;
            walk(next, order + move);
        }
    };
    walk(QStringLiteral("L"), QString());
    return done;
}
