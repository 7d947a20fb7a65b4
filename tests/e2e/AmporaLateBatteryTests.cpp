#include "APSnapshotPredicate.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

// The real program on a computer whose battery the kernel shows only after
// the start (a slow driver, a pack slid in later): its history begins with
// the battery, not with the next wake.
TEST(AmporaLateBattery, RecordsFromTheMomentTheBatteryAppears)
{
    FakePowerSupply power;
    power.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("late-battery-data"));
    const QString storePath = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");

    QProcess ampora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // The 15 s re-read that carries the recording, as a quarter second.
    constexpr double tickSeconds = 0.25;
    environment.insert(
        QStringLiteral("AMPORA_REREAD_MILLISECONDS"), QString::number(int(tickSeconds * 1000)));
    ampora.setProcessEnvironment(environment);
    ampora.setProcessChannelMode(QProcess::MergedChannels);
    ampora.start(qEnvironmentVariable("AMPORA_APP"), {});
    ASSERT_TRUE(ampora.waitForStarted(10000));
    QByteArray output;
    ASSERT_EVENTUALLY_TRUE((output += ampora.readAll()).contains("status item"), 30000);
    ASSERT_TRUE(output.contains("No battery installed!")) << output.constData();

    power.addSupply(QStringLiteral("BAT0"), FakePowerSupply::chargeBattery());
    power.setStatus(QStringLiteral("Charging"));
    auto snapshotCount = [&] {
        if (!QFile::exists(storePath))
            return std::size_t(0);
        APSnapshotStore store(storePath, APSnapshotStore::OpenMode::ReadOnly);
        return store.find(APSnapshotPredicate::dateRange(0.0, 1e10)).size();
    };
    // One at once, one four re-reads (a minute) later: the recording runs
    // by itself.
    EXPECT_TRUE(pollUntil([&] { return snapshotCount() >= 1; }, 30000));
    EXPECT_TRUE(pollUntil([&] { return snapshotCount() >= 2; }, 30000));

    ampora.terminate();
    EXPECT_TRUE(ampora.waitForFinished(30000));
    APSnapshotStore store(storePath, APSnapshotStore::OpenMode::ReadOnly);
    const auto snapshots = store.find(APSnapshotPredicate::dateRange(0.0, 1e10));
    ASSERT_GE(snapshots.size(), 2u);
    EXPECT_EQ(snapshots.front().isCharging, true);
    // The second on the fourth re-read after the first, not sooner: three
    // whole periods at least, less the slack of a coarse timer (which may
    // fire 5 % early).
    EXPECT_GE(snapshots[1].date - snapshots[0].date, 3 * tickSeconds * 0.9);
}
