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
// server no longer had them, versions kept as copies, values set on two devices until they are
// read). Hidden while there is nothing to say.
class SyncStatusBar final : public QWidget {
    Q_OBJECT

public:
    explicit SyncStatusBar(SyncService* sync, QWidget* parent = nullptr);

    QLabel* message() const { return _message; }
    QPushButton* retryButton() const { return _retry; }
    QPushButton* closeButton() const { return _close; }
    // Shown when the strip names only a few of the values set on two devices ("…"): opens the
    // whole list (SyncClashList), which counts them as read once closed.
    QPushButton* showAllButton() const { return _showAll; }

private:
    void refresh();
    // Writes what `state` has to say in the interface language; false when it has nothing.
    bool tell(const SyncState& state);
    void showAllClashes();

    // What the user closed: the same is not shown again.
    struct Told {
        SyncNotices notices;
        QList<FieldConflict> clashes;
        bool operator==(const Told&) const = default;
    };
    static Told toldBy(const SyncState& state);

    QPointer<SyncService> _sync;
    QLabel* _message;
    QPushButton* _showAll;
    QPushButton* _retry;
    QPushButton* _close;
    // What is in view, kept in view while a cycle (a retry) is under way, and told again in
    // another language should the user pick one meanwhile.
    std::optional<SyncState> _shown;
    std::optional<Told> _dismissed;
};
