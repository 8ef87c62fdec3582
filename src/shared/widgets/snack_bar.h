#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// The one snack bar of a window: a short message floating at the bottom centre over everything
// else, in a given colour, that goes away by itself. Showing a new message replaces the current
// one.
class SnackBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 4000;

    // Shows text in the window of anyWidget (the message is plain text).
    static SnackBar* show(QWidget* anyWidget, const QString& text,
                          const QColor& color = QColor(0x32, 0x32, 0x32),
                          int durationMs = kDefaultDurationMs);
    static void hideCurrent(QWidget* anyWidget);
    // The window's snack bar while it shows a message, else nullptr.
    static SnackBar* current(QWidget* anyWidget);

    QString text() const;
    QColor color() const { return m_color; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    explicit SnackBar(QWidget* window);
    void present(const QString& text, const QColor& color, int durationMs);
    void place();

    QLabel* m_label;
    QTimer* m_timer;
    QColor m_color;
};
