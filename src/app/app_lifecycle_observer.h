#pragma once

#include <QWidget>
#include <functional>

// The application's lifecycle as the root view sees it.
enum class LifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

// Only going to the background (paused) or being detached starts a flush.
bool startsFlush(LifecycleState state);
// Qt's application states: a desktop application whose windows are all hidden or suspended is
// in the background.
LifecycleState lifecycleStateFor(Qt::ApplicationState state);

// Shows its child unchanged and runs `onPause` when the application goes to the background or
// is about to quit.
class AppLifecycleObserver final : public QWidget {
    Q_OBJECT

public:
    AppLifecycleObserver(QWidget* child, std::function<void()> onPause, QWidget* parent = nullptr);

    QWidget* child() const { return _child; }
    void lifecycleChanged(LifecycleState state);

private:
    QWidget* _child;
    std::function<void()> _onPause;
};
