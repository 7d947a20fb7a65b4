#pragma once

#include "APSnapshot.h"
#include "APSnapshotStore.h"

#include <QString>
#include <memory>

// A store of one snapshot a minute from `start` (seconds since the epoch),
// cycling through an hour on battery, forty minutes charging and twenty
// fully charged, with an hour of sleep once a day: the shape the history
// benchmarks measure their pages on.
inline std::unique_ptr<APSnapshotStore> makeCyclingStore(const QString &path, double start, int minutes)
{
    auto store = std::make_unique<APSnapshotStore>(path, APSnapshotStore::OpenMode::CreateIfMissing);
    for (int i = 0; i < minutes; ++i) {
        if (i % 1440 >= 180 && i % 1440 < 240)
            continue;
        const int phase = i % 120;
        APSnapshot s;
        s.date = start + i * 60.0;
        s.isConnectedToPowerSource = phase >= 60;
        s.isCharging = phase >= 60 && phase < 100;
        s.isFullyCharged = phase >= 100;
        s.chargeLevel = phase >= 100 ? 100.0 : 50.0;
        s.osxHealth = QStringLiteral("Good");
        store->save(s);
        if (i % 100000 == 0)
            store->waitForPendingSaves();
    }
    store->waitForPendingSaves();
    return store;
}
