#pragma once

class APBattery;
class APPowerUsageSampler;
class APSnapshotStore;
class MWNotificationCenter;
class MWPreferences;
class PLAppearance;
class PLTimeZoneWatcher;

// What the main window's modules work with, handed to each module's
// constructor by the module list. Owned by the app delegate; a module that
// needs one more long-lived object gets a field here.
struct APModuleContext
{
    APBattery *battery = nullptr;
    MWPreferences *preferences = nullptr;
    MWNotificationCenter *notificationCenter = nullptr;
    // The one-second reading that the details table and the live graph share.
    APPowerUsageSampler *powerUsageSampler = nullptr;
    PLAppearance *appearance = nullptr;
    // What the history window reads, and the time zone changes it follows.
    APSnapshotStore *snapshotStore = nullptr;
    PLTimeZoneWatcher *timeZoneWatcher = nullptr;
};
