#include "APSnapshotPredicate.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>

namespace {
// Ampora on the offscreen platform with no session or system bus: enough to
// start, record and be told to stop.
class RunningAmpora
{
public:
    explicit RunningAmpora(const QString &dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(qEnvironmentVariable("AMPORA_APP"), {});
    }
    ~RunningAmpora()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    QByteArray output;
};
} // namespace

TEST(AmporaQuit, SignalsEndTheAppCleanlyWithItsHistorySaved)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        FakePowerSupply power;
        power.addLaptop(false);
        const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("quit-data"));
        const QString storePath = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");

        RunningAmpora ampora(dataHome);
        ASSERT_TRUE(ampora.process.waitForStarted(10000));
        // The panel line comes after the start snapshot was handed to the store.
        ASSERT_EVENTUALLY_TRUE((ampora.output += ampora.process.readAll()).contains("status item"), 30000);

        ::kill(pid_t(ampora.process.processId()), signalNumber);
        ASSERT_TRUE(ampora.process.waitForFinished(30000));
        EXPECT_EQ(ampora.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ampora.process.exitCode(), 0);

        ASSERT_TRUE(QFile::exists(storePath));
        APSnapshotStore store(storePath, APSnapshotStore::OpenMode::ExistingOnly);
        const auto snapshots = store.find(APSnapshotPredicate::dateRange(0.0, 1e10));
        ASSERT_EQ(snapshots.size(), 1u);
        ASSERT_TRUE(snapshots.front().chargeLevel.has_value());
        EXPECT_NEAR(*snapshots.front().chargeLevel, 57.0, 1e-6);
        EXPECT_FALSE(QFile::exists(storePath + QStringLiteral("-wal"))
            && QFile(storePath + QStringLiteral("-wal")).size() > 0)
            << "closed cleanly: nothing left in the write-ahead log";
    }
}
