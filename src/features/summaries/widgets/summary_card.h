#pragma once

#include "features/summaries/models/summary_model.h"

#include <QColor>
#include <QWidget>

class TapGestures;

// One summary in the numbered list: its number on a badge and a stripe in the importance colour,
// then its title. A tap selects, a double tap (or Enter) opens.
class SummaryCard final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor selected;
        QColor normal;
        QColor text;
    };

    SummaryCard(const SummaryModel& summary, int number, bool isSelected, const Colors& colors,
                QWidget* parent = nullptr);

    // The colour of an importance: amber tones for "Spotlight" and "Side Quest", grey-blue for
    // "Standard" and anything else.
    static QColor importanceColor(const QString& importance);
    static constexpr int kHeight = 70;

    const SummaryModel& summary() const { return _summary; }
    int number() const { return _number; }
    void setSummary(const SummaryModel& summary, int number);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    QColor backgroundColor() const { return _selected ? _colors.selected : _colors.normal; }
    QColor badgeColor() const { return importanceColor(_summary.importance); }
    TapGestures* gestures() const { return _gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SummaryModel _summary;
    int _number;
    bool _selected;
    Colors _colors;
    TapGestures* _gestures;
};
