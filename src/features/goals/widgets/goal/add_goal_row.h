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
    AddGoalRow(Registry& registry, QLineEdit* controller, const QColor& textColor,
               const QColor& backgroundColor, QWidget* parent = nullptr);

    QLineEdit* field() const { return _field; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }

Q_SIGNALS:
    void confirmed();
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _field;
    QColor _background;
    QPushButton* _confirm;
    QPushButton* _cancel;
};
