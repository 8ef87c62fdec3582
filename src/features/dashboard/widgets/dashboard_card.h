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
    // The tint as the card shows it over the page under it: what its texts and icons are read on.
    QColor ground() const;
    QVBoxLayout* body() const { return _body; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _tint;
    QVBoxLayout* _body;
};

class QLabel;

// A dashboard section headed by a bold title, with a line shown in place of its content while
// there is nothing to show; both texts follow the language.
class TitledDashboardCard : public DashboardCard {
    Q_OBJECT

public:
    QLabel* title() const { return _title; }
    QLabel* emptyLabel() const { return _empty; }

protected:
    explicit TitledDashboardCard(QWidget* parent = nullptr);

    void changeEvent(QEvent* event) override;
    // Sets the texts of the current language.
    virtual void retranslate() = 0;
    // Tints the card and colours the title and the empty line.
    void setColors(const QColor& tint, const QColor& text);

private:
    QLabel* _title;
    QLabel* _empty;
};

// Sets a label's text colour (palette and style sheet alike, so the theme's sheet cannot win):
// `color` as it reads on `ground` (readableOn; `minRatio` 3 for large text).
void setTextColor(QLabel* label, const QColor& ground, const QColor& color, double minRatio = 4.5);
