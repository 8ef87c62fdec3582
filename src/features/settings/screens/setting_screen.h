#pragma once

#include "core/sync/sync_service.h"
#include "features/settings/widgets/user_account_options.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <qcorotask.h>

class Registry;
class QScrollArea;

// The settings list: the account tile and the sections of rows that open the settings pages,
// the website and outside channels, run the backup and drive the synchronisation.
class SettingScreen final : public QWidget {
    Q_OBJECT

public:
    explicit SettingScreen(Registry& registry, QWidget* parent = nullptr);

    QCoro::Task<> _launchUrl(QUrl address);
    QCoro::Task<> _handleExport();
    QCoro::Task<> _handleImport();
    QCoro::Task<> _pullNow();

    UserAccountOptions* accountTile() const { return _account; }

    // The message that tells the user how a requested sync ended, and its colour.
    // A failure is told by the reason in plain words that the engine's state gives.
    static std::pair<QString, QColor> syncOutcomeMessage(const SyncOutcome& outcome, const SyncState& state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    class RunningFlow;
    void rebuild();
    void queueRebuild();
    void setTitle();
    void push(const QString& path);
    void share();

    Registry& _registry;
    QScrollArea* _scroll;
    QPointer<UserAccountOptions> _account;
    bool _rebuildQueued = false;
    // Backup flows under way; their rows show that they run.
    int _exportsRunning = 0;
    int _importsRunning = 0;
};
