#pragma once

#include "core/sync/sync_state.h"

#include <QPointer>
#include <QWidget>
#include <optional>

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
    // Writes what `state` has to say in the interface language; false when it has nothing.
    bool tell(const SyncState& state);

    QPointer<SyncService> _sync;
    QLabel* _message;
    QPushButton* _retry;
    QPushButton* _close;
    // The failure in view, kept in view while a retry is under way, and told again in another
    // language should the user pick one meanwhile.
    std::optional<SyncState> _shownFailure;
    // The notices the user closed; the same ones are not shown again.
    std::optional<SyncNotices> _dismissed;
};
