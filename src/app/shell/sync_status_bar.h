#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class SyncService;

// A strip under the title bar that says what the sync engine cannot do quietly: cycles that fail
// (since when, why in plain words, when the last one went through, with a retry) and what the last
// cycle did that the user must know (records the server refused, records sent again because the
// server no longer had them, versions kept as copies). Hidden while there is nothing to say.
class SyncStatusBar final : public QWidget {
    Q_OBJECT

public:
    explicit SyncStatusBar(SyncService* sync, QWidget* parent = nullptr);

    QLabel* message() const { return _message; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* closeButton() const { return _close; }

private:
    void refresh();

    QPointer<SyncService> _sync;
    QLabel* _message;
    QPushButton* _retry;
    QPushButton* _close;
    // The notice the user closed; the same one is not shown again.
    QString _dismissed;
};
