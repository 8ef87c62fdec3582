#pragma once

#include <QColor>
#include <QFrame>

class QVBoxLayout;

// The rounded, tinted card that every dashboard section sits on.
class DashboardCard : public QFrame {
    Q_OBJECT

public:
    explicit DashboardCard(QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    QColor tint() const { return _tint; }
    QVBoxLayout* body() const { return _body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _tint;
    QVBoxLayout* _body;
};

// Sets a label's text colour (palette and style sheet alike, so the theme's sheet cannot win).
class QLabel;
void setTextColor(QLabel* label, const QColor& color);
// The colour itself when it stands out from the background, else moved halfway towards the text
// colour, so a palette whose accent is close to its surfaces still shows icons and bars.
QColor legibleOn(const QColor& color, const QColor& background, const QColor& text);
