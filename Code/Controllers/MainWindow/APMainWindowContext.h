#pragma once

class APBattery;
class APSnapshotStore;
class MWCore;
class MWNotificationCenter;
class MWPreferences;
class PLAppearance;
class PLTimeZoneWatcher;

// What the main window works with, owned by the app delegate. Any of them
// may be none in tests.
struct APMainWindowContext
{
    APBattery *battery = nullptr;
    MWPreferences *preferences = nullptr;
    MWCore *core = nullptr;
    MWNotificationCenter *notificationCenter = nullptr;
    PLAppearance *appearance = nullptr;
    APSnapshotStore *snapshotStore = nullptr;
    PLTimeZoneWatcher *timeZoneWatcher = nullptr;
};
