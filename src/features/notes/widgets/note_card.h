#pragma once

#include "features/notes/models/note_model.h"

#include <QColor>
#include <QWidget>

class TapGestures;

// The tile of one note: its title and the first lines of its text. A tap selects, a double tap
// (or Enter) opens.
class NoteCard final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor selected;
        QColor normal;
        QColor text;
    };

    NoteCard(const NoteModel& note, bool isSelected, const Colors& colors, QWidget* parent = nullptr);

    const NoteModel& note() const { return _note; }
    void setNote(const NoteModel& note);
    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    void setColors(const Colors& colors);
    QColor backgroundColor() const { return _selected ? _colors.selected : _colors.normal; }
    // The text below the title: the content without tags.
    QString excerpt() const { return _excerpt; }
    TapGestures* gestures() const { return _gestures; }

Q_SIGNALS:
    void tapped();
    void doubleTapped();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NoteModel _note;
    QString _excerpt;
    bool _selected;
    Colors _colors;
    TapGestures* _gestures;
};
