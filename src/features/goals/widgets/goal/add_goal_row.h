#pragma once

#include <QColor>
#include <QWidget>

class QLineEdit;
class QPushButton;
class Registry;

// The row for typing a new goal on the goal book editor, with confirm and cancel icons. Return
// (or the confirm icon) adds the goal; Escape cancels.
class AddGoalRow final : public QWidget {
    Q_OBJECT

public:
    AddGoalRow(Registry& registry, QLineEdit* controller, const QColor& textColor, const QColor& backgroundColor,
               QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QColor m_background;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};
