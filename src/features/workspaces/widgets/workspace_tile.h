#pragma once

#include "features/workspaces/models/workspace_model.h"

#include <QFrame>
#include <functional>

class QLabel;
class PlainTextLabel;

// One workspace of the list: its icon on its colour, name, age in days and description. A click,
// Enter or Space opens it.
class WorkspaceTile final : public QFrame {
    Q_OBJECT

public:
    WorkspaceTile(const WorkspaceModel& workspace, bool selected, const QDateTime& now,
                  const QColor& textColor, std::function<void()> onTap, QWidget* parent = nullptr);

    const QString& workspaceId() const { return m_id; }
    bool isSelected() const { return m_selected; }
    QString iconText() const;
    QString ageText() const;
    QString descriptionText() const;

    // The dark blue of the selected tile.
    static QColor selectedColor() { return QColor(0x0D, 0x47, 0xA1); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override {
        QFrame::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QFrame::focusOutEvent(event);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_id;
    bool m_selected;
    QColor m_accent;
    std::function<void()> m_onTap;
    QLabel* m_icon;
    QLabel* m_age;
    PlainTextLabel* m_description;
};
