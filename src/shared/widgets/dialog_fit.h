#pragma once

#include <QObject>
#include <QRect>

class QDialog;
class QScrollArea;

// Keeps every dialog of the application (questions, pickers, editors, sheets, the toolkit's
// message boxes and file dialogs) on the screen it opens on, however small that is: a 1400x900
// screen at scale factor 2 leaves 700x450 to the application. A dialog whose content needs more
// room than the screen's available area scrolls that content, its row of buttons kept in view
// below it; a dialog larger than the area is shrunk to it; one that lies partly off the screen
// (placed by hand, or grown after it opened) is moved back onto it, frame and all.
class DialogFit final : public QObject {
    Q_OBJECT

public:
    // Once per application; later calls do nothing.
    static void install();

    // What a dialog may take of its screen: the available area less the frame the window
    // manager puts around it (the frame of the window it belongs to, until it has its own).
    static QRect roomFor(const QDialog* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogFit(QObject* parent);
    // Before the dialog shows: its size, and its content scrolled when it needs more room.
    static void fitSize(QDialog* dialog);
    // Once shown, or moved or resized: its frame kept on the screen.
    static void keepOnScreen(QDialog* dialog);
    // Moves the dialog's content into a scroll area, leaving its last row of buttons below it.
    static QScrollArea* scrollContent(QDialog* dialog);
};
