#pragma once

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class AlarmTile;
class AlarmsNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class Registry;
struct AlarmModel;

// The alarms tab of one workspace: every alarm with its switch, the editor for a new or an
// existing alarm, and deletion after a confirmation.
class AlarmListScreen final : public QWidget {
    Q_OBJECT

public:
    AlarmListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);

    // Tests replace the navigation and the delete question.
    void setNavigate(std::function<void(const QString&)> navigate) { m_navigate = std::move(navigate); }
    void setDeleteConfirmation(std::function<bool(QWidget*, const QString& title)> confirm) {
        m_confirmDelete = std::move(confirm);
    }

    QCoro::Task<> load();
    QCoro::Task<> deleteAlarm(AlarmModel alarm);
    bool isLoading() const { return m_loading; }
    QList<AlarmTile*> tiles() const;
    QLabel* emptyLabel() const { return m_empty; }
    QPushButton* addButton() const { return m_add; }
    // Reloads the list, as F5 does.
    QPushButton* refreshButton() const { return m_refresh; }
    bool showsProgress() const;

Q_SIGNALS:
    void loaded();
    void deleted();

private:
    void refresh();
    void addAlarm();
    void navigate(const QString& location);
    static bool askDelete(QWidget* parent, const QString& title);

    Registry& m_registry;
    AlarmsNotifier* m_alarms;
    QString m_workspaceId;
    bool m_loading = true;
    std::function<void(const QString&)> m_navigate;
    std::function<bool(QWidget*, const QString&)> m_confirmDelete;
    QStackedLayout* m_stack;
    QWidget* m_busy;
    QWidget* m_emptyView;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_listHost;
    QVBoxLayout* m_list;
    QPushButton* m_add;
    QPushButton* m_refresh;
    // The alarms whose row has come in once.
    QSet<QString> m_revealed;
};
