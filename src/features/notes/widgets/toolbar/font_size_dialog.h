#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSlider;

// The size dialog: a slider from 8 to 72 and a field for a custom size.
class FontSizeDialog final : public QDialog {
    Q_OBJECT

public:
    FontSizeDialog(double size, QWidget* parent = nullptr);
    double pendingSize() const { return m_pending; }
    QSlider* slider() const { return m_slider; }
    QLineEdit* field() const { return m_field; }
    QPushButton* applyButton() const { return m_apply; }

private:
    double m_pending;
    QSlider* m_slider;
    QLineEdit* m_field;
    QPushButton* m_apply;
};
