#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QToolButton;
class RichTextController;

// Nine colour dots in a box; a tap applies "color" (or "background") with the dot's colour.
class ColorToolbarSwatch final : public QWidget {
    Q_OBJECT

public:
    ColorToolbarSwatch(RichTextController* controller, bool isBackground, const QColor& boxColor,
                       QWidget* parent = nullptr);
    static const QList<QColor>& dotColors();
    QList<QToolButton*> dots() const { return _dots; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _box;
    QList<QToolButton*> _dots;
};
