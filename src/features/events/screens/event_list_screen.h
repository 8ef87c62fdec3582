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
    using ConfirmDelete = std::function<QCoro::Task<bool>(QWidget* parent, const QString& title)>;

    EventListScreen(Registry& registry, QString workspaceId, QWidget* parent = nullptr);
    ~EventListScreen() override;

    void setNavigate(Navigate navigate) { _navigate = std::move(navigate); }
    void setDeleteConfirmation(ConfirmDelete confirm) { _confirmDelete = std::move(confirm); }

    QCoro::Task<> _loadEvents();
    QCoro::Task<> _deleteEvent(EventModel event);
    void showCompleted(bool completed);
    void addEvent();
    void editEvent(const QString& eventId);
    void toggleEvent(const QString& eventId);

    bool isLoading() const { return _loading; }
    bool isShowingCompleted() const { return _showCompleted; }
    // The cards that exist now, in list order.
    QList<EventCard*> cards() const;
    QList<EntranceHost*> hosts() const;
    QScrollArea* scrollArea() const { return _scroll; }
    QLabel* messageLabel() const { return _message; }
    QWidget* emptyState() const { return _emptyState; }
    QPushButton* upcomingChip() const { return _upcoming; }
    QPushButton* completedChip() const { return _completed; }
    QPushButton* addButton() const { return _add; }
    // Reloads the list, as F5 does.
    QPushButton* refreshButton() const { return _refresh; }

    static QCoro::Task<bool> defaultConfirmDelete(QWidget* parent, const QString& title);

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

    Registry& _registry;
    EventsNotifier* _events;
    QString _workspaceId;
    bool _loading = true;
    bool _showCompleted = false;
    Navigate _navigate;
    ConfirmDelete _confirmDelete;
    QSet<QString> _animated;
    QList<EventModel> _shownList;
    bool _builtOnce = false;
    // The list changed since the Tab order was last set.
    bool _tabOrderStale = false;
    bool _shownCompleted = false;

    QWidget* _filterBar;
    QPushButton* _upcoming;
    QPushButton* _completed;
    QStackedLayout* _content;
    QWidget* _spinner;
    QWidget* _emptyState;
    QLabel* _emptyText;
    QLabel* _message;
    QScrollArea* _scroll;
    QWidget* _listHost;
    QHash<QString, EntranceHost*> _rows;
    // Heights of the cards measured at the current width; rows not built yet take the estimate.
    QHash<QString, int> _heights;
    int _measuredWidth = 0;
    int _estimate = 96;
    bool _layingOut = false;
    QPushButton* _add;
    QPushButton* _refresh;
};
