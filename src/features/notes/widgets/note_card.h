#pragma once

#include "features/notes/models/note_model.h"
#include "shared/widgets/selectable_card.h"

// The tile of one note: its title and the first lines of its text. A tap selects, a double tap
// (or Enter) opens.
class NoteCard final : public ColoredCard {
    Q_OBJECT

public:
    NoteCard(const NoteModel& note, bool isSelected, const Colors& colors, QWidget* parent = nullptr);

    const NoteModel& note() const { return _note; }
    void setNote(const NoteModel& note);
    // The text below the title: the content without tags.
    QString excerpt() const { return _excerpt; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteModel _note;
    QString _excerpt;
};
