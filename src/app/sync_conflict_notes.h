#pragma once

class InAppNotificationSink;
class SyncService;

// What a sync cycle tells of values set on two devices (this device's kept over another's, or
// replaced by another's) goes to the notification centre as well, once per cycle: there it stays
// after the sync strip is closed, for a user who wants to set a replaced value again later.
void followFieldConflicts(SyncService* sync, InAppNotificationSink* sink);
