// Saves snapshots into the store named on the command line as fast as the
// store takes them, printing the number written so far after each one is on
// disk, until it is killed. With --quit-after N: queues N saves in the store
// of the data folder and quits at once.
#include "APSnapshotStore.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (qstrcmp(argv[1], "--quit-after") == 0 && argc > 2) {
        // As the app does: the store set up at launch, saves queued, then
        // the owner goes without waiting for them.
        auto owned = std::make_unique<APSnapshotStore>(
            APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::CreateIfMissing);
        APSnapshotStore *store = owned.get();
        const long count = std::atol(argv[2]);
        for (long i = 1; i <= count; ++i) {
            APSnapshot s;
            s.date = 1e9 + double(i) * 60.0;
            s.isConnectedToPowerSource = false;
            store->save(s);
        }
        return store->isOpen() ? 0 : 1;
    }
    APSnapshotStore store(QString::fromLocal8Bit(argv[1]), APSnapshotStore::OpenMode::CreateIfMissing);
    if (!store.isOpen())
        return 1;
    for (long i = 1;; ++i) {
        APSnapshot s;
        s.date = 1e9 + double(i) * 60.0;
        s.chargeLevel = double(i % 100);
        s.isCharging = false;
        s.isConnectedToPowerSource = false;
        s.isFullyCharged = false;
        s.osxHealth = QStringLiteral("Good");
        store.save(s);
        store.waitForPendingSaves();
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
}
