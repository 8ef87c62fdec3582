#pragma once

#include "features/analytics/models/analytics_models.h"

#include <QWidget>

class AnalyticsNotifier;
class AssetLoader;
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
    FeatureGlyph(const AssetLoader& assets, const QString& name, const QColor& color, int size,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override { return {_size, _size}; }
    const QString& name() const { return _name; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    QByteArray _svg;
    int _size;
};

// The signed-in user's figures: eight counts, the activity of the last seven days and the ten
// latest actions, from the analytics holder. Opening the screen shows what the holder holds;
// the refresh button and retry reload it.
class AnalyticsDashboardScreen final : public QWidget {
    Q_OBJECT

public:
    explicit AnalyticsDashboardScreen(Registry& registry, QWidget* parent = nullptr);

    // Which body shows: "loading", "error", "empty" or "content".
    QString bodyState() const { return _bodyState; }
    int gridColumns() const { return _columns; }
    QList<QWidget*> statCards() const { return _cards; }
    BarPlot* dailyPlot() const { return _plot; }
    QList<QWidget*> activityTiles() const { return _tiles; }
    QLabel* errorText() const { return _errorText; }
    QLabel* lastUpdatedLabel() const { return _lastUpdated; }
    QLabel* noRecentLabel() const { return _noRecent; }
    QPushButton* refreshButton() const { return _refreshButton; }
    QPushButton* retryButton() const { return _retry; }

    // Two columns below 600 logical pixels, four from 600.
    static int columnsFor(int width);

    void _refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void render();
    void layoutCards();

    Registry& _registry;
    AnalyticsNotifier* _analytics;
    QString _bodyState;
    int _columns = 0;
    QLabel* _title;
    QPushButton* _refreshButton;
    QStackedLayout* _stack;
    QWidget* _loading;
    QWidget* _errorView;
    QLabel* _errorTitle;
    QLabel* _errorText;
    QPushButton* _retry;
    QLabel* _emptyView;
    QWidget* _content;
    QGridLayout* _grid;
    QList<QWidget*> _cards;
    QWidget* _chartCard;
    QLabel* _chartTitle;
    QLabel* _chartAxis = nullptr;
    QLabel* _chartEmpty;
    BarPlot* _plot;
    QList<DailyActivity> _days;
    QLabel* _recentTitle;
    QLabel* _noRecent;
    QVBoxLayout* _recentRows;
    QList<QWidget*> _tiles;
    QLabel* _lastUpdated;
};
