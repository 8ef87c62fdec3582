#pragma once

#include "features/dashboard/widgets/dashboard_card.h"
#include "features/home/models/home_activity.h"

#include <QList>
#include <functional>

class QLabel;
class QScrollArea;
class QHBoxLayout;

// One day of the strip: a circle with the day of the month, the tracked time and the weekday's
// letter. Tab reaches it; a click, Enter or Space opens the day.
class BattlePassDay final : public QWidget {
    Q_OBJECT

public:
    // Drawn on `ground`, the card's.
    BattlePassDay(const DayActivity& day, const QColor& ground, const QColor& text,
                  QWidget* parent = nullptr);
    const DayActivity& day() const { return _day; }
    // The circle's fill, as drawn.
    QColor circleFill() const;

    static constexpr QRgb kAccent = 0xFF5B4EE8;
    static constexpr QRgb kGreen = 0xFF4CAF50;
    static constexpr QRgb kGrey = 0xFF9E9E9E;

Q_SIGNALS:
    void activated(const DayActivity& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DayActivity _day;
    QColor _ground;
    QColor _text;
    bool _today;
};

// The strip of the last 14 calendar days, oldest at the left, today at the right.
class BattlePass final : public TitledDashboardCard {
    Q_OBJECT

public:
    static constexpr int kMaxDays = 14;

    explicit BattlePass(QWidget* parent = nullptr);

    void setDays(const QList<DayActivity>& days, const QColor& text, const QColor& stripTint);
    // Opens the day (the dashboard pushes the day detail page).
    void setOnDayTapped(std::function<void(const HomeActivity&)> onTap) { _onTap = std::move(onTap); }

    QList<BattlePassDay*> dayItems() const { return _items; }

private:
    void retranslate() override;

    QScrollArea* _scroll;
    QWidget* _row;
    QHBoxLayout* _rowLayout;
    QList<BattlePassDay*> _items;
    QList<DayActivity> _days;
    QColor _text;
    QColor _ground;
    std::function<void(const HomeActivity&)> _onTap;
};
