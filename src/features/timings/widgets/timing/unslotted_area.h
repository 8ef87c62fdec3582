#pragma once
#include "features/timings/models/timing_model.h"
#include "features/timings/widgets/timing/timing_drag.h"
#include "shared/widgets/entry_animation.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class UnslottedTile;

// The day's timings that are not on the grid, one row each; dragging a row onto a free grid
// cell places it, and a slotted timing dropped here leaves the grid. Rows are built a page at a
// time as the list is scrolled or tabbed through, so a day of thousands opens at once.
class TimingUnslottedArea final : public QWidget, public TimingDropTarget {
    Q_OBJECT

public:
    static constexpr int areaHeight = 150;
    // Its height beside a grid in a space `available` high: areaHeight, but never more than a
    // fifth of the space (the grid keeps most of a small window), nor less than `floor` (its
    // title and one whole row).
    static int heightFor(int available, int floor);

    struct Operations {
        std::function<void(const TimingModel&)> onToggle;
        std::function<void(const TimingModel&)> onOpen;
        std::function<void(const TimingModel&)> onUnslot;
        // The keyboard's way onto the grid.
        std::function<void(const TimingModel&)> onPlaceFirstFree;
    };

    TimingUnslottedArea(QColor colorPrimary600, QColor colorTextPrimary, Operations operations,
                        TimingDragController* drags, QWidget* parent = nullptr);
    ~TimingUnslottedArea() override;

    void setTimings(const QList<TimingModel>& timings, const std::optional<QString>& selectedId);
    void setColors(const QColor& colorPrimary600, const QColor& colorTextPrimary);
    // Lets each new tile enter with the list's entry animation, once per timing.
    void setEntryAnimator(EntryAnimator* animator) { _entries = animator; }
    static constexpr int rowsPerPage = 20;

    // The rows built so far, in order (the first timings of the list).
    QList<UnslottedTile*> tiles() const;
    UnslottedTile* tileFor(const QString& id) const;
    bool isHovered() const { return _hovered; }
    QLabel* emptyLabel() const { return _empty; }
    QLabel* titleLabel() const { return _title; }

    bool dragHover(const TimingModel& timing, const QPoint& globalPos) override;
    void dragLeave() override;
    void drop(const TimingModel& timing, const QPoint& globalPos) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Its height for the room its parent has (heightFor), or just what its title and empty text
    // need while it holds no timings.
    void fitHeight();
    void rebuild();
    // Builds the rows up to `count` (at most every timing).
    void buildRows(int count);
    void buildMoreIfNearTheEnd();
    void retranslate();

    QColor _background;
    QColor _text;
    Operations _ops;
    QPointer<TimingDragController> _drags;
    QPointer<EntryAnimator> _entries;
    QList<TimingModel> _timings;
    std::optional<QString> _selectedId;
    bool _hovered = false;
    QLabel* _title;
    QLabel* _empty;
    QScrollArea* _scroll;
    QWidget* _listHost;
    QVBoxLayout* _list;
    QList<UnslottedTile*> _tiles;
    int _wanted = rowsPerPage;
    bool _building = false;
    QPointer<UnslottedTile> _pressed;
    QPoint _pressGlobal;
    bool _carrying = false;
    QString _focusId;
};
