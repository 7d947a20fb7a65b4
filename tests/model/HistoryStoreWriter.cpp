// Saves snapshots into the store named on the command line as fast as the
// store takes them, printing the number written so far after each one is on
// disk, until it is killed. With --quit-after N: queues N saves in the store
// of the data folder and quits at once. With --read-only PATH (run as a user
// who may not write PATH but owns it): opens the store, saves, makes the
// file writable, saves a minute later, and prints what it sees after each
// step. With --update PATH: opens an older store, prints "updating" while
// it is being updated and "updated" once that is done.
#include "APSnapshotStore.h"
#include "PLClock.h"

#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {
void report(const char *step, const APSnapshotStore &store)
{
    const QString path = store.path();
    std::printf("%s open=%d found=%zu wal=%d shm=%d\n", step, int(store.isOpen()),
        store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size(),
        int(QFileInfo::exists(path + QStringLiteral("-wal"))),
        int(QFileInfo::exists(path + QStringLiteral("-shm"))));
    std::fflush(stdout);
}

int readOnlyStore(const QString &path)
{
    PLClock::setFixedNow(1.7e9);
    APSnapshotStore store(path, APSnapshotStore::OpenMode::CreateIfMissing);
    report("opened", store);
    APSnapshot s;
    s.date = 1.7e9;
    s.chargeLevel = 50.0;
    store.save(s);
    store.waitForPendingSaves();
    report("saved", store);
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0)
        return 3;
    PLClock::advance(61);
    s.date += 61;
    store.save(s);
    store.waitForPendingSaves();
    report("writable", store);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (qstrcmp(argv[1], "--read-only") == 0 && argc > 2)
        return readOnlyStore(QString::fromLocal8Bit(argv[2]));
    if (qstrcmp(argv[1], "--update") == 0 && argc > 2) {
        APSnapshotStore store(QString::fromLocal8Bit(argv[2]), APSnapshotStore::OpenMode::CreateIfMissing);
        std::printf("%s\n", store.isUpdating() ? "updating" : "not updating");
        std::fflush(stdout);
        store.waitForPendingSaves();
        std::printf("updated\n");
        std::fflush(stdout);
        return store.isOpen() ? 0 : 1;
    }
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
    store.waitForPendingSaves();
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
