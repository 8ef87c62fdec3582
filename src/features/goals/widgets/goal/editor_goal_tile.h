#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class Registry;
class TapGestures;

// One goal on the goal book editor: in view mode a tick that toggles it and its text (a tap
// selects, a double tap edits); in edit mode a field with confirm and cancel icons.
class EditorGoalTile final : public QWidget {
    Q_OBJECT

public:
    EditorGoalTile(Registry& registry, const QString& description, bool completed, const QColor& textColor,
                   bool isEditing, const QColor& backgroundColor, QWidget* parent = nullptr);

    bool isEditing() const { return _editing; }
    QString description() const { return _description; }
    QLineEdit* editField() const { return _field; }
    QPushButton* tickButton() const { return _tick; }
    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* textLabel() const { return _label; }
    QColor backgroundColor() const { return _background; }
    // Confirms the edit: a text that is blank once trimmed cancels instead.
    void confirmEdit();

Q_SIGNALS:
    void tapped();
    void doubleTapped();
    void toggled();
    void saveRequested(const QString& text);
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString _description;
    bool _editing;
    QColor _background;
    QColor _text;
    QPushButton* _tick = nullptr;
    QLabel* _label = nullptr;
    QLineEdit* _field = nullptr;
    QPushButton* _confirm = nullptr;
    QPushButton* _cancel = nullptr;
    TapGestures* _gestures = nullptr;
};

// A round icon button of the goal rows (confirm, cancel).
QPushButton* goalRowIconButton(Registry& registry, const QString& assetPath, const QString& accessibleName,
                               const QColor& focusColor, QWidget* parent);
