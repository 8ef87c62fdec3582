#pragma once

#include "features/home/models/home_activity.h"
#include "features/timer/models/timer_models.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

template <typename Item> class KeyedRows;

class QLabel;
class QVBoxLayout;
class Registry;

// One day's uploaded stopwatch runs, of every workspace and member: start time, duration and
// upload time of each, and the day's total. Reads the runs when it opens and again whenever the
// stored runs change. A double tap (or Enter) on a run opens the run's detail page.
class HomeTimeDetailPage final : public QWidget {
    Q_OBJECT

public:
    // Builds the run detail page for a run (the stopwatch's, unless replaced).
    using RunPageFactory = std::function<QWidget*(Registry&, const HistoryEntry&)>;
    static void setRunPageFactory(RunPageFactory factory);

    HomeTimeDetailPage(Registry& registry, HomeActivity activity, QWidget* parent = nullptr);
    ~HomeTimeDetailPage() override;

    const HomeActivity& activity() const { return _activity; }
    bool isLoaded() const { return _runs.has_value(); }
    qint64 totalSeconds() const { return _total; }
    // The three texts of each run row, in order.
    QList<QStringList> rowTexts() const;
    QString footerText() const;
    QLabel* emptyLabel() const { return _empty; }
    QList<QWidget*> rowWidgets() const;

    static QString _fmtClock(const QDateTime& time);

    void openRun(int index);
    void close();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _loadRuns();
    void rebuild();
    static QStringList textsOf(const HistoryEntry& run);
    int indexOf(const QString& runId) const;

    Registry& _registry;
    HomeActivity _activity;
    std::optional<QList<HistoryEntry>> _runs;
    qint64 _total = 0;
    int _reads = 0;
    bool _shown = false;
    QLabel* _dayLabel;
    QWidget* _headerCard;
    QWidget* _mainCard;
    QWidget* _band;
    QVBoxLayout* _rows;
    QLabel* _empty;
    QWidget* _spinner;
    QLabel* _footer;
    std::unique_ptr<KeyedRows<HistoryEntry>> _runRows;
    QList<QLabel*> _bandLabels;
};
