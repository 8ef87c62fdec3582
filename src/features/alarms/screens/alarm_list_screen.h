#pragma once

#include "features/alarms/models/alarm_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcorotask.h>

template <typename Item> class KeyedRows;

class AlarmTile;
class AlarmsNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class Registry;

// The alarms tab of one workspace: every alarm with its switch, the editor for a new or an
// existing alarm, and deletion after a confirmation.
class AlarmListScreen final : public QWidget {
    Q_OBJECT

public:
    AlarmListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~AlarmListScreen() override;

    // Tests replace the navigation and the delete question.
    void setNavigate(std::function<void(const QString&)> navigate) { _navigate = std::move(navigate); }
    void setDeleteConfirmation(std::function<QCoro::Task<bool>(QWidget*, const QString& title)> confirm) {
        _confirmDelete = std::move(confirm);
    }

    QCoro::Task<> load();
    QCoro::Task<> deleteAlarm(AlarmModel alarm);
    bool isLoading() const { return _loading; }
    QList<AlarmTile*> tiles() const;
    QLabel* emptyLabel() const { return _empty; }
    QPushButton* addButton() const { return _add; }
    // Reloads the list, as F5 does.
    QPushButton* refreshButton() const { return _refresh; }
    bool showsProgress() const;

Q_SIGNALS:
    void loaded();
    void deleted();

private:
    void refresh();
    AlarmTile* makeTile(const AlarmModel& alarm);
    void addAlarm();
    void navigate(const QString& location);
    static QCoro::Task<bool> askDelete(QWidget* parent, const QString& title);

    Registry& _registry;
    AlarmsNotifier* _alarms;
    QString _workspaceId;
    bool _loading = true;
    std::function<void(const QString&)> _navigate;
    std::function<QCoro::Task<bool>(QWidget*, const QString&)> _confirmDelete;
    QStackedLayout* _stack;
    QWidget* _busy;
    QWidget* _emptyView;
    QLabel* _empty;
    QScrollArea* _scroll;
    QWidget* _listHost;
    QVBoxLayout* _list;
    QPushButton* _add;
    QPushButton* _refresh;
    std::unique_ptr<KeyedRows<AlarmModel>> _rows;
    // The alarms whose row has come in once.
    QSet<QString> _revealed;
};
