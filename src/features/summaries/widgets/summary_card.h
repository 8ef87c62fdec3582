#pragma once

#include "features/summaries/models/summary_model.h"
#include "shared/widgets/selectable_card.h"

// One summary in the numbered list: its number on a badge and a stripe in the importance colour,
// then its title. A tap selects, a double tap (or Enter) opens.
class SummaryCard final : public ColoredCard {
    Q_OBJECT

public:
    SummaryCard(const SummaryModel& summary, int number, bool isSelected, const Colors& colors,
                QWidget* parent = nullptr);

    // The colour of an importance: amber tones for "Spotlight" and "Side Quest", grey-blue for
    // "Standard" and anything else.
    static QColor importanceColor(const QString& importance);
    static constexpr int kHeight = 70;

    const SummaryModel& summary() const { return _summary; }
    int number() const { return _number; }
    void setSummary(const SummaryModel& summary, int number);
    QColor badgeColor() const { return importanceColor(_summary.importance); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SummaryModel _summary;
    int _number;
};
