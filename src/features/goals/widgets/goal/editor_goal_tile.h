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

    bool isEditing() const { return m_editing; }
    QString description() const { return m_description; }
    QLineEdit* editField() const { return m_field; }
    QPushButton* tickButton() const { return m_tick; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* textLabel() const { return m_label; }
    QColor backgroundColor() const { return m_background; }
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
    QString m_description;
    bool m_editing;
    QColor m_background;
    QColor m_text;
    QPushButton* m_tick = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    TapGestures* m_gestures = nullptr;
};

// A round icon button of the goal rows (confirm, cancel).
QPushButton* goalRowIconButton(Registry& registry, const QString& assetPath, const QString& accessibleName,
                               const QColor& focusColor, QWidget* parent);
