#pragma once

#include "core/sync/sync_state.h"

#include <QDialog>
#include <QList>

class QTableWidget;

// The whole list of values set on two devices that this device kept over the other's, which the
// sync strip names only a few of: each with its record, its field, the value kept here and the
// one replaced, in full. Escape or Close ends it; the strip then counts them as read.
class SyncClashList final : public QDialog {
    Q_OBJECT

public:
    SyncClashList(const QList<FieldConflict>& clashes, QWidget* parent = nullptr);

    QTableWidget* table() const { return _table; }

private:
    QTableWidget* _table;
};
