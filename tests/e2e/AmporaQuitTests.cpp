/*
 * Runs the real Ampora program as a child process against a fake power supply and checks how it
 * ends: on SIGTERM, SIGINT and SIGHUP, when its private session bus is killed, and when a battery
 * file or its settings file is a FIFO. RunningAmpora builds the child's environment and starts it.
 * Each test first waits for a marker line in the merged output or for the bus name to appear, and
 * only then signals or disturbs the app. Where history matters, the SQLite store is read back
 * through APSnapshotStore after the process has exited.
 */
#include "APSnapshotPredicate.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Ampora on the offscreen platform with no session or system bus: enough to
// start, record and be told to stop.
class RunningAmpora
{
public:
    // The default bus address points at a socket path that does not exist, so the app gets no
    // session bus at all unless a test passes a PrivateBus address.
    explicit RunningAmpora(
        const QString &dataHome, const QString &busAddress = QStringLiteral("unix:path=/nonexistent"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        process.setProcessEnvironment(environment);
        // Standard output and standard error are merged so one readAll() sees every line the app
        // prints, whichever stream it used.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(qEnvironmentVariable("AMPORA_APP"), {});
    }
    // A failed ASSERT returns from the test early, so this kill keeps a still-running app from
    // outliving its test.
    ~RunningAmpora()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    // Output collected so far; tests append to it while polling, so a marker printed before the
    // last read still counts.
    QByteArray output;
};
} // namespace

TEST(AmporaQuit, SignalsEndTheAppCleanlyWithItsHistorySaved)
{
    // Each signal gets its own fake supply, data folder and process, so a store left by one pass
    // cannot satisfy the next pass's checks.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        // Tags every failure in this pass with the signal number, since the three passes share the
        // same assertions.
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
        // Waiting is bounded at 30 s; a normal exit with code 0 afterwards shows the signal was
        // handled rather than killing the process.
        ASSERT_TRUE(ampora.process.waitForFinished(30000));
        EXPECT_EQ(ampora.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ampora.process.exitCode(), 0);

        ASSERT_TRUE(QFile::exists(storePath));
        // ExistingOnly opens the file the app wrote without creating one, so the earlier exists()
        // check and this open agree.
        APSnapshotStore store(storePath, APSnapshotStore::OpenMode::ExistingOnly);
        const auto snapshots = store.find(APSnapshotPredicate::dateRange(0.0, 1e10));
        // Exactly one snapshot: the start snapshot, and nothing was recorded twice on the way out.
        ASSERT_EQ(snapshots.size(), 1u);
        ASSERT_TRUE(snapshots.front().chargeLevel.has_value());
        // The recorded charge must match the 57 the test expects from the fake laptop battery, to
        // within 1e-6.
        EXPECT_NEAR(*snapshots.front().chargeLevel, 57.0, 1e-6);
        // A leftover non-empty "-wal" file beside the database would mean the store was not closed
        // before exit; an absent or empty one passes.
        EXPECT_FALSE(QFile::exists(storePath + QStringLiteral("-wal"))
            && QFile(storePath + QStringLiteral("-wal")).size() > 0)
            << "closed cleanly: nothing left in the write-ahead log";
    }
}

// A FIFO in the supply folder never holds the app: it answers on the bus
// and ends on SIGTERM as usual.
TEST(AmporaQuit, AFifoInTheSupplyFolderNeverFreezesTheApp)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePowerSupply power;
    power.addLaptop(false);
    // The capacity file that addLaptop created is replaced by a FIFO at the same path.
    const QByteArray fifo = QFile::encodeName(power.root() + QStringLiteral("/BAT0/capacity"));
    ::unlink(fifo.constData());
    // mkfifo fails if anything is still at the path, which is why the unlink comes first.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);

    RunningAmpora ampora(TestEnvironment::makeFolder(QStringLiteral("fifo-data")), bus.address());
    ASSERT_TRUE(ampora.process.waitForStarted(10000));
    // The app must log that the file is not a regular file, showing it inspected the path instead
    // of reading from it.
    ASSERT_EVENTUALLY_TRUE(
        (ampora.output += ampora.process.readAll()).contains("BAT0/capacity: not a regular file"), 30000);

    QDBusConnection connection = bus.connect(QStringLiteral("fifo-test"));
    ASSERT_EVENTUALLY_TRUE(
        connection.interface()->isServiceRegistered(QStringLiteral("org.ampora.Ampora")), 30000);
    // org.freedesktop.DBus.Peer.Ping gets an answer only while the app's event loop is running, so
    // a reply shows the FIFO did not block it.
    const QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.ampora.Ampora"),
        QStringLiteral("/org/ampora/Ampora"), QStringLiteral("org.freedesktop.DBus.Peer"),
        QStringLiteral("Ping"));
    // Blocking call with a 10 s timeout; on failure the reply is an error message whose text the
    // next line prints.
    const QDBusMessage reply = connection.call(ping, QDBus::Block, 10000);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());

    ::kill(pid_t(ampora.process.processId()), SIGTERM);
    ASSERT_TRUE(ampora.process.waitForFinished(30000));
    EXPECT_EQ(ampora.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ampora.process.exitCode(), 0);
}

// The session bus dies under the app (the session ended, or the bus
// crashed): it has no panel icon and no name any more, so it ends, with a
// line that says why.
TEST(AmporaQuit, TheSessionBusGoingAwayEndsTheApp)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePowerSupply power;
    power.addLaptop(false);
    RunningAmpora ampora(TestEnvironment::makeFolder(QStringLiteral("bus-gone-data")), bus.address());
    ASSERT_TRUE(ampora.process.waitForStarted(10000));
    QDBusConnection connection = bus.connect(QStringLiteral("bus-gone-test"));
    ASSERT_EVENTUALLY_TRUE(
        connection.interface()->isServiceRegistered(QStringLiteral("org.ampora.Ampora")), 30000);

    // Killing the private bus daemon drops the app's only session connection.
    bus.kill();
    const bool ended = ampora.process.waitForFinished(30000);
    // Output is read after the wait so the explanation printed on the way out is included in the
    // checks and messages below.
    ampora.output += ampora.process.readAll();
    ASSERT_TRUE(ended) << "still running without its bus; it said:\n" << ampora.output.constData();
    EXPECT_EQ(ampora.process.exitStatus(), QProcess::NormalExit) << ampora.process.readAll().constData();
    EXPECT_EQ(ampora.process.exitCode(), 0);
    // The app must say why it ended, not just exit.
    EXPECT_TRUE(ampora.output.contains("The session bus went away")) << ampora.output.constData();
}

// A settings file that is a FIFO once held the app before its event loop,
// deaf to SIGTERM: now it starts with the defaults and ends as usual.
TEST(AmporaQuit, ASettingsFileThatIsAFifoNeverHoldsTheApp)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    FakePowerSupply power;
    power.addLaptop(false);
    // The settings live under the shared config home, not the per-test data folder, so leftovers
    // from other runs are removed both before and after.
    const QString settings = TestEnvironment::configHome() + QStringLiteral("/Ampora/Ampora.conf");
    QDir().mkpath(TestEnvironment::configHome() + QStringLiteral("/Ampora"));
    QFile::remove(settings);
    // The ".bad" file is removed too, so this run's output and files are not mixed with an earlier
    // run's.
    QFile::remove(settings + QStringLiteral(".bad"));
    // A FIFO at the settings path; mkfifo returns 0 only if nothing was left there.
    ASSERT_EQ(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);

    RunningAmpora ampora(TestEnvironment::makeFolder(QStringLiteral("fifo-settings-data")), bus.address());
    ASSERT_TRUE(ampora.process.waitForStarted(10000));
    QDBusConnection connection = bus.connect(QStringLiteral("fifo-settings-test"));
    // The bus name appearing shows the app got past reading its settings and reached its event
    // loop.
    ASSERT_EVENTUALLY_TRUE(
        connection.interface()->isServiceRegistered(QStringLiteral("org.ampora.Ampora")), 30000);
    ::kill(pid_t(ampora.process.processId()), SIGTERM);
    ASSERT_TRUE(ampora.process.waitForFinished(30000));
    EXPECT_EQ(ampora.process.exitCode(), 0);
    ampora.output += ampora.process.readAll();
    // The app must report that the settings path is not a regular file.
    EXPECT_TRUE(ampora.output.contains("is not a regular file")) << ampora.output.constData();
    // Cleanup so later tests that read this settings path do not meet the FIFO.
    QFile::remove(settings);
    QFile::remove(settings + QStringLiteral(".bad"));
}
