#pragma once

#include "core/providers/registry.h"
#include "shared/widgets/themed_svg_icon.h"

#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QWidget>

class QTimer;

// One icon on its way down: where it falls and when.
struct _FallingIcon {
    QString assetPath;
    // Horizontal position of the icon's centre as a fraction of the width.
    double fraction = 0.5;
    qint64 startMs = 0;
    int durationMs = 0;
    QPointer<ThemedSvgIcon> view;

    // Progress from 0 to 1 at a moment of the clock.
    double progressAt(qint64 nowMs) const;
    bool completedAt(qint64 nowMs) const { return progressAt(nowMs) >= 1.0; }
};

// The animated backdrop of the account screens: feature icons fall slowly and fade out as they
// fall. Motion follows the application clock, so a test moves it with a fake clock and tick().
class IconRain final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpawnEveryMs = 3750;

    IconRain(Registry& registry, int iconSize = 36, double speed = 0.4, QStringList icons = defaultIcons(),
             QWidget* parent = nullptr);
    ~IconRain() override;

    static QStringList defaultIcons();

    int iconSize() const { return m_iconSize; }
    double speed() const { return m_speed; }
    const QStringList& icons() const { return m_icons; }
    const QList<_FallingIcon>& fallingIcons() const { return m_falling; }
    // The value from -0.1 to 1.1 that places an icon at a moment of the clock.
    static double animationValue(double progress);

    // Moves every icon to where the clock says, ends finished falls and starts the icons that
    // are due. The frame timer calls it; tests call it after moving their clock.
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _spawnIcon(qint64 nowMs);
    void removeIcon(int index);
    void place(const _FallingIcon& icon, qint64 nowMs);

    Registry& m_registry;
    int m_iconSize;
    double m_speed;
    QStringList m_icons;
    QList<_FallingIcon> m_falling;
    QRandomGenerator m_random;
    QTimer* m_frames;
    // The loop starts its first icon when first shown and then one every kSpawnEveryMs while
    // the backdrop is on screen; it ends with the widget.
    bool m_started = false;
    qint64 m_nextSpawnMs = 0;
};
