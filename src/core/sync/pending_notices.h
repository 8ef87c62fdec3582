#pragma once

#include "core/sync/sync_state.h"

class Transaction;

// What sync did that the user is to be told, kept in the store until the cycle that did it has
// told it: the pull writes it in the transaction that makes the copies (so that a cycle killed
// before its end still has it told by the next one), and a cycle that ends removes it.
namespace PendingNotices {
// Adds what a step found; nothing when there is nothing to tell.
void keep(Transaction& tx, const SyncNotices& notices);
// Everything kept and not yet removed, oldest first.
SyncNotices all(Transaction& tx);
// Forgets everything kept up to now.
void clear(Transaction& tx);
} // namespace PendingNotices
