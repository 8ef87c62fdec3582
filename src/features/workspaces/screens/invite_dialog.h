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

    QLineEdit* addressField() const { return _address; }
    QPushButton* inviteButton() const { return _invite; }
    QPushButton* cancelButton() const { return _cancel; }
    // The error under the field, empty when none.
    QString errorText() const;
    bool isBusy() const { return _busy; }

    void invite();

private:
    void setBusy(bool busy);
    void setError(const QString& text);

    Registry& _registry;
    QString _workspaceId;
    QLineEdit* _address;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _invite;
    QProgressBar* _progress;
    bool _busy = false;
};
