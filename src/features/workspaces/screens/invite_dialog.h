#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class Registry;

// Asks for the e-mail address of a person to invite into a workspace and sends the invitation.
// A workspace without a server id is synced first; the server id is then read from the store.
class InviteDialog final : public QDialog {
    Q_OBJECT

public:
    InviteDialog(Registry& registry, QString workspaceId, QWidget* parent = nullptr);

    QLineEdit* addressField() const { return m_address; }
    QPushButton* inviteButton() const { return m_invite; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The error under the field, empty when none.
    QString errorText() const;
    bool isBusy() const { return m_busy; }

    void invite();

private:
    void setBusy(bool busy);
    void setError(const QString& text);

    Registry& m_registry;
    QString m_workspaceId;
    QLineEdit* m_address;
    QLabel* m_error;
    QPushButton* m_cancel;
    QPushButton* m_invite;
    QProgressBar* m_progress;
    bool m_busy = false;
};
