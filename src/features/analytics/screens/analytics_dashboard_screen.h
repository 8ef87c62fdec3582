#pragma once

#include "features/analytics/models/analytics_models.h"

#include <QWidget>

class AnalyticsNotifier;
class BarPlot;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class Registry;

// A feature's glyph (assets/icons/glyph) drawn in one colour.
class FeatureGlyph final : public QWidget {
    Q_OBJECT

public:
    FeatureGlyph(const QString& name, const QColor& color, int size, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    const QString& name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QByteArray m_svg;
    int m_size;
};

// The signed-in user's figures: eight counts, the activity of the last seven days and the ten
// latest actions, from the analytics holder. Opening the screen shows what the holder holds;
// the refresh button and retry reload it.
class AnalyticsDashboardScreen final : public QWidget {
    Q_OBJECT

public:
    explicit AnalyticsDashboardScreen(Registry& registry, QWidget* parent = nullptr);

    // Which body shows: "loading", "error", "empty" or "content".
    QString bodyState() const { return m_bodyState; }
    int gridColumns() const { return m_columns; }
    QList<QWidget*> statCards() const { return m_cards; }
    BarPlot* dailyPlot() const { return m_plot; }
    QList<QWidget*> activityTiles() const { return m_tiles; }
    QLabel* errorText() const { return m_errorText; }
    QLabel* lastUpdatedLabel() const { return m_lastUpdated; }
    QLabel* noRecentLabel() const { return m_noRecent; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* retryButton() const { return m_retry; }

    // Two columns below 600 logical pixels, four from 600.
    static int columnsFor(int width);

    void _refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void layoutCards();

    Registry& m_registry;
    AnalyticsNotifier* m_analytics;
    QString m_bodyState;
    int m_columns = 0;
    QLabel* m_title;
    QPushButton* m_refresh;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_errorView;
    QLabel* m_errorTitle;
    QLabel* m_errorText;
    QPushButton* m_retry;
    QLabel* m_emptyView;
    QWidget* m_content;
    QGridLayout* m_grid;
    QList<QWidget*> m_cards;
    QWidget* m_chartCard;
    QLabel* m_chartTitle;
    QLabel* m_chartAxis = nullptr;
    QLabel* m_chartEmpty;
    BarPlot* m_plot;
    QList<DailyActivity> m_days;
    QLabel* m_recentTitle;
    QLabel* m_noRecent;
    QVBoxLayout* m_recentRows;
    QList<QWidget*> m_tiles;
    QLabel* m_lastUpdated;
};
