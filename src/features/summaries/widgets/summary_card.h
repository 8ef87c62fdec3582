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

    const SummaryModel& summary() const { return m_summary; }
    int number() const { return m_number; }
    void setSummary(const SummaryModel& summary, int number);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    QColor backgroundColor() const { return m_selected ? m_colors.selected : m_colors.normal; }
    QColor badgeColor() const { return importanceColor(m_summary.importance); }
    TapGestures* gestures() const { return m_gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SummaryModel m_summary;
    int m_number;
    bool m_selected;
    Colors m_colors;
    TapGestures* m_gestures;
};
