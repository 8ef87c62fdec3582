#pragma once

#include "core/providers/registry.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QStackedLayout;

// The pages of the account flow, shown in place of one another inside the sign-in route: the
// sign-up and two-factor pages replace the sign-in page, the password-reset page goes above it.
// Keeping them here, rather than as the router's plain pages, means the rebuild of the router at
// every change of the user's state leaves the page the user is on in place.
class AccountPages final : public QWidget {
    Q_OBJECT

public:
    // Starts with a new sign-in screen; while a saved sign-in is being restored, with none until
    // the restore ends signed out (see showSignInWhenNeeded).
    explicit AccountPages(Registry& registry, QWidget* parent = nullptr);

    static AccountPages* of(const QWidget* widget);

    Registry& registry() const { return _registry; }
    QWidget* current() const;
    int depth() const { return int(_pages.size()); }

    // Puts `next` in the place of `page` (which goes away).
    void replace(QWidget* page, QWidget* next);
    // Shows `next` above the current page; back navigation returns to it.
    void push(QWidget* next);
    bool canPop() const { return _pages.size() > 1; }
    void pop();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSignInWhenNeeded();

    Registry& _registry;
    QStackedLayout* _stack;
    QList<QPointer<QWidget>> _pages;
};
