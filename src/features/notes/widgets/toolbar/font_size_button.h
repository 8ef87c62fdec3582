#pragma once

#include "features/notes/widgets/toolbar/font_size_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <qcorotask.h>

class RichTextController;

// Shows the last applied size; a tap opens the size dialog, whose Apply applies "size".
class FontSizeButton final : public QPushButton {
    Q_OBJECT

public:
    FontSizeButton(RichTextController* controller, const QColor& accent, const QColor& text,
                   QWidget* parent = nullptr);
    double fontSize() const { return _fontSize; }
    // Applies the size as the dialog's Apply does.
    void applySize(double size);
    // The dialog on screen, for tests; null when none is open.
    FontSizeDialog* openDialog() const { return _dialog; }

private:
    // Opens the dialog (the call returning while it is open); its Apply applies the size.
    void showDialog();
    QCoro::Task<> applyOnceAnswered();

    QPointer<RichTextController> _controller;
    double _fontSize = 16;
    QPointer<FontSizeDialog> _dialog;
};
