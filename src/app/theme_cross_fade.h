#pragma once

#include <QObject>
#include <QPointer>

class HolderBase;
class QLabel;
class QWidget;

// Eases a theme change in: just before the new theme is applied, the window's current look is laid
// over it and faded out over 200 ms.
class ThemeCrossFade final : public QObject {
    Q_OBJECT

public:
    static constexpr int durationMs = 200;

    // Create before whatever applies the theme listens, so that the old look is what gets
    // captured. Covers the window that `anchor` is in at the time of the change.
    ThemeCrossFade(QWidget* anchor, HolderBase* theme);

private:
    void start();

    QWidget* _anchor;
    QPointer<QLabel> _cover;
};
