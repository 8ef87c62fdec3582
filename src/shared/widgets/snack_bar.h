#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// The one snack bar of a window: a short message floating at the bottom centre over everything
// else, in a given colour, that goes away by itself. Showing a new message replaces the current
// one. Clicks pass through the message to what lies under it; only its action button takes them.
class SnackBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 4000;
    // A message with an action (Undo) stays a little longer, so the action can be reached.
    static constexpr int kActionDurationMs = 6000;

    // Shows text in the window of anyWidget (the message is plain text).
    static SnackBar* show(QWidget* anyWidget, const QString& text,
                          const QColor& color = QColor(0x32, 0x32, 0x32),
                          int durationMs = kDefaultDurationMs);
    // Shows text with one action button beside it; `action` runs once, when the button is
    // pressed while the message shows. A later message takes the action away.
    static SnackBar* showWithAction(QWidget* anyWidget, const QString& text, const QString& actionText,
                                    std::function<void()> action,
                                    const QColor& color = QColor(0x32, 0x32, 0x32),
                                    int durationMs = kActionDurationMs);
    // Shows text for `sheet`, a window of its own along the bottom of the window that opened it:
    // in that window, just above the sheet, so that none of the sheet's buttons is covered; when
    // the window has no room left above the sheet, at the top of the sheet itself.
    static SnackBar* showAbove(QWidget* sheet, const QString& text,
                               const QColor& color = QColor(0x32, 0x32, 0x32),
                               int durationMs = kDefaultDurationMs);
    static void hideCurrent(QWidget* anyWidget);
    // The window's snack bar while it shows a message, else nullptr.
    static SnackBar* current(QWidget* anyWidget);

    QString text() const;
    QColor color() const { return _color; }
    // The action button while the message offers one, else nullptr.
    QPushButton* actionButton() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Edge { Bottom, Top };

    explicit SnackBar(QWidget* window);
    // The window's snack bar, made on first use.
    static SnackBar* of(QWidget* window);
    void present(const QString& text, const QColor& color, int durationMs);
    void place();
    // Lays the action button over the room kept for it.
    void placeAction();
    void runAction();

    QLabel* _label;
    // A child of the window, over the bar: the bar itself lets clicks through.
    QPushButton* _action;
    // The bar's room for the action button.
    QWidget* _actionRoom;
    std::function<void()> _onAction;
    QTimer* _timer;
    QColor _color;
    Edge _edge = Edge::Bottom;
    // A window of its own lying over the bottom of this one; the message keeps above it.
    QPointer<QWidget> _above;
};
