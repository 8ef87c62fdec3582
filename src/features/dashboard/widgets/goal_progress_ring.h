#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

// The ring of the goal progress card, with the percentage in its middle.
class ProgressRing final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressRing(QWidget* parent = nullptr);
    void setValue(double ratio, const QColor& arc, const QColor& text);
    double value() const { return _ratio; }
    // "66%": the ratio x 100, truncated.
    static QString percentText(double ratio);
    QSize sizeHint() const override { return {84, 84}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _ratio = 0;
    QColor _arc;
    QColor _text;
};

// The goal progress card: the ring, the title, "n completed out of m total goals" and, when every
// goal is done, the all-completed line in the success colour.
class GoalProgressRing final : public QFrame {
    Q_OBJECT

public:
    explicit GoalProgressRing(QWidget* parent = nullptr);
    void setProgress(double ratio, int totalGoals, int completedGoals, const QColor& success,
                     const QColor& text);

    ProgressRing* ring() const { return _ring; }
    QLabel* countsLabel() const { return _counts; }
    QLabel* allDoneLabel() const { return _allDone; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    // The frame's own fill, light or dark by the page.
    QColor fill() const;

    ProgressRing* _ring;
    QLabel* _title;
    QLabel* _counts;
    QLabel* _allDone;
    double _ratio = 0;
    int _total = 0;
    int _completed = 0;
};
