#pragma once

#include <QWidget>

class AccountAvatar;
class PlainTextLabel;
class QAbstractButton;
class QPushButton;
class Registry;

// The signed-in user's page: the large avatar, the name and e-mail, and the sign-out button.
// It follows the user's state and the palette.
class AccountPage final : public QWidget {
    Q_OBJECT

public:
    explicit AccountPage(Registry& registry, QWidget* parent = nullptr);

    AccountAvatar* avatar() const { return _avatar; }
    QString nameText() const;
    QString emailText() const;
    QAbstractButton* backButton() const { return _back; }
    QPushButton* signOutButton() const { return _signOut; }
    QString signOutText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshUser();
    void refreshColors();
    void goBack();
    void startSignOut();
    void setSignOutText(const QString& text);

    Registry& _registry;
    QAbstractButton* _back;
    AccountAvatar* _avatar;
    PlainTextLabel* _name;
    PlainTextLabel* _email;
    QPushButton* _signOut;
    PlainTextLabel* _signOutText;
};
