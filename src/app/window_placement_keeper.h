#pragma once

#include <QObject>
#include <QSize>
#include <qcorotask.h>

class QTimer;
class QWidget;

// Remembers the main window's place, size and maximised state in the preferences, and puts the
// window back there at the next start, always on a screen that exists and never larger than it.
class WindowPlacementKeeper final : public QObject {
    Q_OBJECT

public:
    // Sizes and places the (not yet shown) window from the saved placement or the default one,
    // then keeps the placement saved as the user moves, resizes, maximises or closes the window.
    static QCoro::Task<> restoreAndKeep(QWidget* window);

    static constexpr QSize kPreferredSize{1280, 800};
    static constexpr QSize kMinimumSize{600, 500};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowPlacementKeeper(QWidget* window);
    void save();

    QWidget* _window;
    QTimer* _quiet;
};
