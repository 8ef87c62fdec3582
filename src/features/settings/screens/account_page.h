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

    AccountAvatar* avatar() const { return m_avatar; }
    QString nameText() const;
    QString emailText() const;
    QAbstractButton* backButton() const { return m_back; }
    QPushButton* signOutButton() const { return m_signOut; }
    QString signOutText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshUser();
    void refreshColors();
    void goBack();
    void startSignOut();
    void setSignOutText(const QString& text);

    Registry& m_registry;
    QAbstractButton* m_back;
    AccountAvatar* m_avatar;
    PlainTextLabel* m_name;
    PlainTextLabel* m_email;
    QPushButton* m_signOut;
    PlainTextLabel* m_signOutText;
};
