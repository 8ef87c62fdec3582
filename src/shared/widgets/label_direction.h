#pragma once

#include <QObject>

class QLabel;

// Under a right-to-left interface every label places its text by the interface's direction, as
// PlainTextLabel does: the toolkit would place a plain text by the direction of its own letters,
// so a date, a count or a Latin word would stand at the left, apart from the texts around it. A
// label's start (left, leading or none) becomes the interface's start, its end the interface's
// end, when it is first shown and whenever the direction changes; back to left to right, the
// label has the alignment it asked for again. Centred, justified and absolute alignments are left
// as they are.
class LabelDirection final : public QObject {
    Q_OBJECT

public:
    // Once per application; later calls do nothing.
    static void install();

    // The alignment that keeps a label's text where the interface's lines start: a start (left,
    // leading or none) or an end made absolute for the direction; centred, justified and
    // absolute alignments as asked.
    static Qt::Alignment placedFor(Qt::LayoutDirection direction, Qt::Alignment asked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LabelDirection(QObject* parent);
    // The label's alignment for its current direction: made absolute right to left, the one it
    // asked for left to right.
    static void follow(QLabel* label);
};
