#pragma once

#include "support/ui/painted_contrast.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;

// A walk through a running window that judges every mark it paints (painted_contrast) and keeps
// what reads too faintly, each once. A look takes in the whole content of each scrolling area,
// scrolled through a viewport at a time, so what is judged does not hang on the window's size
// or on how far a screen had scrolled by itself.
class ContrastTour {
public:
    // `allowed` names the marks the walk does not judge (each with its reason, kept by the test);
    // `inFlight` counts the application's work in flight (the store's) that may change what shows.
    ContrastTour(QString palette, std::function<bool(const PaintedMark&)> allowed,
                 std::function<int()> inFlight);

    // Once the screen has settled: `root` as it shows, then each of its scrolling areas through.
    void look(QWidget* root, const QString& where);
    // A menu as it drops down, judged on its own window, then each entry under the highlight the
    // pointer and the keys lay on it; then closed.
    void lookAtMenu(QMenu* menu, QWidget* anchor, const QString& where);
    // A dialog that `open` shows, modal or not, judged once it shows, then closed (rejected).
    // Answers whether a dialog showed.
    bool lookAtDialog(const QString& where, const std::function<void()>& open);
    // A pop-up (a menu a control runs in its own loop) that `open` shows, judged, then closed.
    bool lookAtPopup(const QString& where, const std::function<void()>& open);

    // Each faint mark, once, with where it was seen.
    const QStringList& faint() const { return _faint; }

private:
    // Waits until every entrance on screen has ended; `first` (a page just opened) also waits
    // for the store's work and gives the page time to start its entrance.
    void settle(bool first);
    void judge(QWidget* root, const QRect& region, const QString& where);
    void scrollThrough(QWidget* root, const QString& where);
    // Each entry of an open menu, highlighted in turn.
    void judgeEntries(QMenu* menu, const QString& where);
    // Judges what `shown` finds once `open` has shown it, in its own loop or not, then closes it.
    bool lookAtShown(const QString& where, const std::function<QWidget*()>& shown,
                     const std::function<void()>& open);

    QString _palette;
    std::function<bool(const PaintedMark&)> _allowed;
    std::function<int()> _inFlight;
    QString _folder;
    bool _report;
    QStringList _faint;
    QSet<QString> _seen;
};
