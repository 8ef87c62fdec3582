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
    BattlePassDay(const DayActivity& day, const QColor& text, QWidget* parent = nullptr);
    const DayActivity& day() const { return m_day; }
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
    DayActivity m_day;
    QColor m_text;
    bool m_today;
};

// The strip of the last 14 calendar days, oldest at the left, today at the right.
class BattlePass final : public DashboardCard {
    Q_OBJECT

public:
    static constexpr int kMaxDays = 14;

    explicit BattlePass(QWidget* parent = nullptr);

    void setDays(const QList<DayActivity>& days, const QColor& text, const QColor& stripTint);
    // Opens the day (the dashboard pushes the day detail page).
    void setOnDayTapped(std::function<void(const HomeActivity&)> onTap) { m_onTap = std::move(onTap); }

    QList<BattlePassDay*> dayItems() const { return m_items; }
    QLabel* emptyLabel() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QLabel* m_title;
    QLabel* m_empty;
    QScrollArea* m_scroll;
    QWidget* m_row;
    QHBoxLayout* m_rowLayout;
    QList<BattlePassDay*> m_items;
    QList<DayActivity> m_days;
    QColor m_text;
    std::function<void(const HomeActivity&)> m_onTap;
};
