/*
 * Declares a font chooser that remembers the last family picked and passes it on to the text
 * controller.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class RichTextController;

// The font family chooser: its own choice (not the selection's font) is what it shows.
class FontFamilyDropdown final : public QWidget {
    Q_OBJECT

public:
    FontFamilyDropdown(RichTextController* controller, const QColor& accent, const QColor& text,
                       QWidget* parent = nullptr);
    static const QStringList& families();
    QString selectedFont() const { return _selectedFont; }
    QComboBox* comboBox() const { return _combo; }
    void choose(const QString& family);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<RichTextController> _controller;
    // Has to be one of `families()`, or the box could not show it at the start.
    QString _selectedFont = QStringLiteral("Roboto");
    QComboBox* _combo;
    // Drawn over the combo box and positioned in `resizeEvent()`, not by the layout.
    QWidget* _chevron;
};
