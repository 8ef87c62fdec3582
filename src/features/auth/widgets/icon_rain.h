#pragma once

#include "core/providers/registry.h"
#include "core/providers/theme_palette.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRandomGenerator>
#include <QRegion>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <qcorotask.h>

class QTimer;

// One icon on its way down: where it falls and when.
struct FallingIcon {
    QString assetPath;
    // Horizontal position of the icon's centre as a fraction of the width.
    double fraction = 0.5;
    qint64 startMs = 0;
    int durationMs = 0;

    // Progress from 0 to 1 at a moment of the clock.
    double progressAt(qint64 nowMs) const;
    bool completedAt(qint64 nowMs) const { return progressAt(nowMs) >= 1.0; }
};

// The animated backdrop of the account screens: feature icons fall slowly and fade out as they
// fall. Motion follows the application clock, so a test moves it with a fake clock and tick().
// One painted layer: each icon's picture is drawn once per palette and blitted where the clock
// puts it, and a frame repaints only the places the icons left and reached.
class IconRain final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSpawnEveryMs = 3750;
    // The icons move a pixel or two per frame at most; more frames would cost without showing.
    static constexpr int kFrameMs = 33;

    IconRain(Registry& registry, int iconSize = 36, double speed = 0.4, QStringList icons = defaultIcons(),
             QWidget* parent = nullptr);
    ~IconRain() override;

    static QStringList defaultIcons();

    int iconSize() const { return _iconSize; }
    double speed() const { return _speed; }
    const QStringList& icons() const { return _icons; }
    const QList<FallingIcon>& fallingIcons() const { return _falling; }
    // The value from -0.1 to 1.1 that places an icon at a moment of the clock.
    static double animationValue(double progress);

    // Moves every icon to where the clock says, ends finished falls and starts the icons that
    // are due. The frame timer calls it; tests call it after moving their clock.
    void tick();

    // Whether the frame timer runs (only while the backdrop is on screen).
    bool isAnimating() const;
    // The pictures ready to draw, one per asset in use.
    int pictureCount() const { return int(_pictures.size()); }
    // Where an icon is drawn at a moment of the clock, and how opaque.
    QRect iconRect(const FallingIcon& icon, qint64 nowMs) const;
    static double opacityAt(double animationValue);
    // How far an icon has come out at the top edge of the backdrop (right under the title bar),
    // from 0 as its bottom edge appears to 1 once it is a full icon's height inside. The fall
    // starts slowly, so an icon cut by the edge at full strength would stand there like a
    // stray piece of picture for seconds.
    static double entryOpacity(int top, int iconSize);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _spawnIcon(qint64 nowMs);
    void removeIcon(int index);
    void requestPicture(const QString& assetPath);
    QCoro::Task<> loadPicture(QString assetPath, PaletteHex hex);
    void paletteChanged();
    QRegion occupied(qint64 nowMs) const;

    Registry& _registry;
    int _iconSize;
    double _speed;
    QStringList _icons;
    QList<FallingIcon> _falling;
    QRandomGenerator _random;
    QTimer* _frames;
    QHash<QString, QPixmap> _pictures;
    QSet<QString> _loading;
    int _paletteVersion = 0;
    QRegion _drawn;
    // The loop starts its first icon when first shown and then one every kSpawnEveryMs while
    // the backdrop is on screen; it ends with the widget.
    bool _started = false;
    qint64 _nextSpawnMs = 0;
};
