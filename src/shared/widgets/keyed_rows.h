#pragma once

#include "core/utils/keyed_diff.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <utility>

// The rows of a short list, one widget per item, in a box layout and kept by the items' ids: a
// new version of the list keeps the row of every item that stayed as it was, makes a row again
// only for an item that changed (in its place, with the focus if its old row had it), makes the
// rows of new items, drops the gone ones and puts the rows in the list's order. So a reload
// leaves the scroll, the focus, an open menu and the rows' own state where they were, and a
// reload that changed nothing touches no row. Long lists use LazyCardGrid, which keeps its cards
// by id the same way. Item has an `id` and `==`.
template <typename Item> class KeyedRows final {
public:
    // The row of the item at that place of the list; the layout's widget once placed.
    using Make = std::function<QWidget*(const Item& item, int index)>;

    // The rows take the layout's places from `firstSlot` on.
    KeyedRows(QBoxLayout* layout, Make make, int firstSlot = 0)
        : _layout(layout)
        , _make(std::move(make))
        , _firstSlot(firstSlot) {}

    // Shows the items in order; true when a row was made, dropped or moved (the Tab order
    // lags then).
    bool show(const QList<Item>& items) {
        QWidget* focus = QApplication::focusWidget();
        QString focusedId;
        QWidget* focusedRow = nullptr;
        bool changed = false;
        for (const QString& id : KeyedDiff::stale(_items, items)) {
            QWidget* row = _rows.take(id);
            changed = true;
            if (focus && (row == focus || row->isAncestorOf(focus))) {
                // Kept on screen until its new row has the focus: hidden first, it would hand the
                // focus on and scroll the list to wherever that goes.
                focusedId = id;
                focusedRow = row;
                _layout->removeWidget(row);
                continue;
            }
            drop(row);
        }
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            const int slot = _firstSlot + int(i);
            QWidget* row = _rows.value(item.id);
            if (!row) {
                row = _make(item, int(i));
                _rows.insert(item.id, row);
                _layout->insertWidget(slot, row);
                // At once, not from the event queue: a row made under a list already on screen
                // is a Tab stop and a painted row from now on.
                row->show();
                if (item.id == focusedId)
                    focusOn(row);
                changed = true;
            } else if (_layout->indexOf(row) != slot) {
                _layout->removeWidget(row);
                _layout->insertWidget(slot, row);
                changed = true;
            }
        }
        if (focusedRow)
            drop(focusedRow);
        _items = items;
        return changed;
    }
    // Drops every row, so that the next show() makes them all (new colours, a new language).
    void clear() {
        for (QWidget* row : std::as_const(_rows))
            drop(row);
        _rows.clear();
        _items.clear();
    }

    QWidget* row(const QString& id) const { return _rows.value(id); }
    // The rows in the list's order.
    QList<QWidget*> rows() const {
        QList<QWidget*> out;
        out.reserve(_items.size());
        for (const Item& item : _items)
            out << _rows.value(item.id);
        return out;
    }
    const QList<Item>& items() const { return _items; }

private:
    // The row, or the first control inside it that Tab stops at.
    static void focusOn(QWidget* row) {
        if (!(row->focusPolicy() & Qt::TabFocus)) {
            for (QWidget* control : row->findChildren<QWidget*>()) {
                if (control->focusPolicy() & Qt::TabFocus) {
                    control->setFocus();
                    return;
                }
            }
        }
        row->setFocus();
    }
    void drop(QWidget* row) {
        _layout->removeWidget(row);
        row->hide();
        // Out of its parent at once: whoever lists the parent's children meets only live rows.
        row->setParent(nullptr);
        row->deleteLater();
    }

    QBoxLayout* _layout;
    Make _make;
    int _firstSlot;
    QList<Item> _items;
    QHash<QString, QWidget*> _rows;
};
