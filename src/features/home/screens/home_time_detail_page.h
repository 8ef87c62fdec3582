#pragma once

#include "features/home/models/home_activity.h"
#include "features/timer/models/timer_models.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class Registry;

// One day's uploaded stopwatch runs, of every workspace and member: start time, duration and
// upload time of each, and the day's total. Reads the runs once, when it opens. A double tap
// (or Enter) on a run opens the run's detail page.
class HomeTimeDetailPage final : public QWidget {
    Q_OBJECT

public:
    // Builds the run detail page for a run (the stopwatch's, unless replaced).
    using RunPageFactory = std::function<QWidget*(Registry&, const HistoryEntry&)>;
    static void setRunPageFactory(RunPageFactory factory);

    HomeTimeDetailPage(Registry& registry, HomeActivity activity, QWidget* parent = nullptr);

    const HomeActivity& activity() const { return m_activity; }
    bool isLoaded() const { return m_runs.has_value(); }
    qint64 totalSeconds() const { return m_total; }
    // The three texts of each run row, in order.
    QList<QStringList> rowTexts() const;
    QString footerText() const;
    QLabel* emptyLabel() const { return m_empty; }
    QList<QWidget*> rowWidgets() const { return m_rowWidgets; }

    static QString _fmtClock(const QDateTime& time);

    void openRun(int index);
    void close();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _loadRuns();
    void rebuild();

    Registry& m_registry;
    HomeActivity m_activity;
    std::optional<QList<HistoryEntry>> m_runs;
    qint64 m_total = 0;
    bool m_shown = false;
    QLabel* m_dayLabel;
    QWidget* m_headerCard;
    QWidget* m_mainCard;
    QWidget* m_band;
    QVBoxLayout* m_rows;
    QLabel* m_empty;
    QWidget* m_spinner;
    QLabel* m_footer;
    QList<QWidget*> m_rowWidgets;
    QList<QLabel*> m_bandLabels;
};
