#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/widgets/timeline_card.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class Registry;
class TimelineNotifier;
class EntryAnimator;

// The timelines tab of the workspace screen: square tiles with each timeline's title and total
// tracked time, a tap selects and a double tap opens the editor; the bar at the bottom deletes
// the selected timeline and adds one. Only the tiles in view exist, so a long list stays quick.
class TimelineListWidget final : public QWidget {
    Q_OBJECT

public:
    // Opens a location (the editor's route); the router's push by default.
    using Navigate = std::function<void(const QString& location)>;

    explicit TimelineListWidget(Registry& registry, QWidget* parent = nullptr);
    ~TimelineListWidget() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    int columnCount() const { return m_columns; }
    QList<TimelineCard*> visibleCards() const;
    TimelineCard* cardFor(const QString& id) const { return m_cards.value(id); }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QWidget* actionRow() const { return m_actions; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // How many times the totals were asked of the store.
    int totalsRequests() const { return m_totalsRequests; }
    const QHash<QString, qint64>& totals() const { return m_totals; }
    EntryAnimator* entryAnimator() const { return m_entries; }

    void toggleSelection(const QString& id);
    void openTimeline(const QString& id);
    void addTimeline();
    void deleteSelected();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void layoutCards();
    void retranslate();
    QCoro::Task<> fetchTotals(QString workspaceId, QStringList ids);
    TimelineCard::Colors cardColors() const;
    void navigate(const QString& location);

    Registry& m_registry;
    TimelineNotifier* m_timelines;
    std::optional<QString> m_lastWorkspaceId;
    QList<TimelineModel> m_list;
    QHash<QString, qint64> m_totals;
    int m_totalsGeneration = 0;
    int m_totalsRequests = 0;
    QHash<QString, TimelineCard*> m_cards;
    int m_columns = 1;
    Navigate m_navigate;
    EntryAnimator* m_entries;

    QStackedLayout* m_stack;
    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    QWidget* m_actions;
    QPushButton* m_delete;
    QPushButton* m_add;
};
