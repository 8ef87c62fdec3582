#pragma once

#include "features/workspaces/models/workspace_model.h"

#include <QFrame>
#include <QPixmap>
#include <functional>

// One workspace of the list: its icon on its colour, name, age in days and description. A click,
// Enter or Space opens it.
//
// The tile paints its texts itself rather than holding a label for each: a list builds and lays
// out many tiles, and three labels with their own fonts and colours per tile made the list
// several times slower to show.
class WorkspaceTile final : public QFrame {
    Q_OBJECT

public:
    WorkspaceTile(const WorkspaceModel& workspace, bool selected, const QDateTime& now,
                  const QColor& textColor, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& workspaceId() const { return _id; }
    bool isSelected() const { return _selected; }
    QString nameText() const { return _name; }
    QString iconText() const { return _iconText; }
    QString ageText() const { return _age; }
    QString descriptionText() const { return _description; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The dark blue of the selected tile.
    static QColor selectedColor() { return QColor(0x0D, 0x47, 0xA1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFrame::focusOutEvent(event);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont nameFont() const;
    // The icon box of the tile, on the side where the interface's lines start.
    QRect iconRect() const;
    QPixmap iconPixmap() const;
    // Measures the texts for the tile's width once; painting again at the same width reuses them.
    void measureTexts() const;

    QString _id;
    bool _selected;
    QColor _accent;
    QColor _text;
    std::function<void()> _onTap;
    QString _iconText;
    QString _name;
    QString _age;
    QString _description;
    // Worked out from the fonts and the width, and forgotten when the font changes.
    mutable QSize _sizeHint;
    mutable int _measuredWidth = -1;
    mutable int _ageWidth = 0;
    mutable QString _shownName;
    mutable QString _shownDescription;
};
