#pragma once

#include "features/timelines/models/timeline_model.h"
#include "features/timelines/widgets/timeline_card.h"
#include "features/workspaces/widgets/record_card_tab.h"

class EntryAnimator;
class TimelineNotifier;
class TimelineTotals;

// The timelines tab of the workspace screen: square tiles with each timeline's title and total
// tracked time, a tap selects and a double tap opens the editor; the bar at the bottom deletes
// the selected timeline and adds one. Only the tiles in view exist, so a long list stays quick.
// The totals follow the runs' shares as the titles follow the timelines, whoever wrote them.
class TimelineListWidget final : public RecordCardTab<TimelineCard, TimelineModel> {
    Q_OBJECT

public:
    explicit TimelineListWidget(Registry& registry, QWidget* parent = nullptr);
    ~TimelineListWidget() override;

    // How many times the totals were asked of the store.
    int totalsRequests() const;
    EntryAnimator* entryAnimator() const { return _entries; }

    void openTimeline(const QString& id) { openRecord(id); }
    void addTimeline() { addRecord(); }

protected:
    QCoro::Task<> load(QString workspaceId) override;
    QStringList readList(const QString& workspaceId) override;
    // The message follows the palette's text colour too.
    void recolour() override;
    QCoro::Task<> deleteRecord(QString workspaceId, QString id) override;
    // A new tile enters with its animation.
    TimelineCard* newCard(const TimelineModel& timeline, int index, QWidget* canvas) override;
    void fillCard(TimelineCard* card, const TimelineModel& timeline, int index) override;
    TimelineCard::Colors cardColors() const override;

private:
    TimelineNotifier* _timelines;
    EntryAnimator* _entries;
    TimelineTotals* _totals;
};
