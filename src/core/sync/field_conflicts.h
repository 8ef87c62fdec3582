#pragma once

#include "core/sync/sync_kinds.h"
#include "core/sync/sync_state.h"
#include "core/sync/sync_versions.h"

#include <QStringList>
#include <functional>
#include <optional>

class Transaction;

// A field of a record merged field by field that two devices changed to different values. The
// device whose value stays names the field and the value it replaced; the device whose value was
// replaced learns it from the version it pulls next, with its own value, so that nothing changes
// unannounced. The server keeps no versions of its own: a device tells that another device
// replaced its value from the fields it sent itself since it last saw another device's version,
// which it keeps beside the version it remembers. Runs on the store's worker.
namespace FieldConflicts {

// After a push answer of a record merged field by field: the fields this device changed in what
// it sent (`sentBase`) against the version it had seen (`before`), with those it had sent since
// it last saw another device's version. A record new to the server has none: nobody else had it.
QStringList ownFields(const SyncKinds::Kind& kind, const std::optional<SyncVersions::Seen>& before,
                      const QString& sentBase);

// A pulled version of another device (not the one remembered, not this device's own push) of a
// record this device holds as `localId`: the fields this device sent since it last saw another
// device's version that the pulled version replaces, each with this device's value and the other.
// `pulled` gives a pulled column's value; `name` is the record as the user knows it.
QList<FieldConflict> replacedOwnFields(Transaction& tx, const SyncKinds::Kind& kind, const QString& localId,
                                       const std::optional<SyncVersions::Seen>& seen,
                                       const std::function<SqlValue(const char* column)>& pulled,
                                       const SyncRecordName& name);

} // namespace FieldConflicts
