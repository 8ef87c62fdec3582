#pragma once

#include "features/events/models/event_model.h"
#include "features/events/widgets/event_card.h"
#include "shared/widgets/entrance_host.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <qcorotask.h>

class EventsNotifier;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class Registry;

// The events of one workspace: an Upcoming / Completed filter over an animated list of event
// cards, with a tick per event, a menu to edit or delete it and an icon to add one. F5 reloads.
// Only the cards in view (and a screen's height around it) exist, so a long list stays quick.
class EventListScreen final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;
    // Asks whether to delete the event of that title; true only for Delete.
    using ConfirmDelete = std::function<bool(QWidget* parent, const QString& title)>;

    EventListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~EventListScreen() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }
    void setDeleteConfirmation(ConfirmDelete confirm) { m_confirmDelete = std::move(confirm); }

    QCoro::Task<> _loadEvents();
    QCoro::Task<> _deleteEvent(EventModel event);
    void showCompleted(bool completed);
    void addEvent();
    void editEvent(const QString& eventId);
    void toggleEvent(const QString& eventId);

    bool isLoading() const { return m_loading; }
    bool isShowingCompleted() const { return m_showCompleted; }
    // The cards that exist now, in list order.
    QList<EventCard*> cards() const;
    QList<EntranceHost*> hosts() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    QLabel* messageLabel() const { return m_message; }
    QWidget* emptyState() const { return m_emptyState; }
    QPushButton* upcomingChip() const { return m_upcoming; }
    QPushButton* completedChip() const { return m_completed; }
    QPushButton* addButton() const { return m_add; }
    // Reloads the list, as F5 does.
    QPushButton* refreshButton() const { return m_refresh; }

    static bool defaultConfirmDelete(QWidget* parent, const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _buildContent();
    // Places the rows, builds the cards that come into view and drops the ones far from it.
    void layoutRows();
    EntranceHost* buildRow(int index, int position);
    int rowHeight(int index) const;
    void styleChips();
    void retranslate();
    EventCard::Colors colors() const;
    QColor background() const;
    QColor borderColor() const;
    void navigate(const QString& location);

    Registry& m_registry;
    EventsNotifier* m_events;
    QString m_workspaceId;
    bool m_loading = true;
    bool m_showCompleted = false;
    Navigate m_navigate;
    ConfirmDelete m_confirmDelete;
    QSet<QString> m_animated;
    QList<EventModel> m_shownList;
    bool m_builtOnce = false;
    bool m_shownCompleted = false;

    QWidget* m_filterBar;
    QPushButton* m_upcoming;
    QPushButton* m_completed;
    QStackedLayout* m_content;
    QWidget* m_spinner;
    QWidget* m_emptyState;
    QLabel* m_emptyText;
    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_listHost;
    QHash<QString, EntranceHost*> m_rows;
    // Heights of the cards measured at the current width; rows not built yet take the estimate.
    QHash<QString, int> m_heights;
    int m_measuredWidth = 0;
    int m_estimate = 96;
    bool m_layingOut = false;
    QPushButton* m_add;
    QPushButton* m_refresh;
};
