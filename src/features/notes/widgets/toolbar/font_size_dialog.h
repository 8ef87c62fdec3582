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
    double pendingSize() const { return _pending; }
    QSlider* slider() const { return _slider; }
    QLineEdit* field() const { return _field; }
    QPushButton* applyButton() const { return _apply; }

private:
    double _pending;
    QSlider* _slider;
    QLineEdit* _field;
    QPushButton* _apply;
};
