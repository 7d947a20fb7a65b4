#include "LogCapture.h"
#include "PLSingleInstance.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QDBusConnection noBus()
{
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"), QStringLiteral("none"));
}

// Without a session bus the first instance holds the lock file and a second
// one leaves; once the first has gone, the next start runs again.
TEST(SingleInstance, WithoutABusTheLockFileKeepsOneInstance)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("runtime"));
    LogCapture log;
    auto first = std::make_unique<PLSingleInstance>(noBus(), folder);
    ASSERT_TRUE(first->claim());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Ampora.lock")));

    PLSingleInstance second(noBus(), folder);
    EXPECT_FALSE(second.claim());
    EXPECT_EQ(log.count(QStringLiteral("Ampora already runs (it holds")), 1)
        << qPrintable(log.lines().join(u'\n'));

    first.reset();
    PLSingleInstance third(noBus(), folder);
    EXPECT_TRUE(third.claim());
}

// The lock goes into $XDG_RUNTIME_DIR when there is one, else beside the
// history, in a folder of its own that is made private.
TEST(SingleInstance, TheLockFileLivesInTheRuntimeFolder)
{
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = TestEnvironment::makeFolder(QStringLiteral("xdg-runtime"));
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    EXPECT_EQ(PLSingleInstance::defaultLockFolder(), runtime);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(PLSingleInstance::defaultLockFolder(), TestEnvironment::dataHome() + QStringLiteral("/Ampora"));
    qputenv("XDG_RUNTIME_DIR", saved);
}

// The session bus dies under a running instance: it is told, so that the
// app can end with the session instead of running on unseen.
TEST(SingleInstance, TheSessionBusGoingAwayIsReported)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    PLSingleInstance instance(bus.connect(QStringLiteral("instance")));
    ASSERT_TRUE(instance.claim());
    QSignalSpy lost(&instance, &PLSingleInstance::sessionBusLost);
    QTest::qWait(50);
    EXPECT_EQ(lost.size(), 0);
    bus.kill();
    POLL_EXPECT_TRUE(lost.size() == 1, 10000);
}

// The app's first calls on the session bus block, before its event loop has
// ever turned. A bus that dies while one of them waits must end the call
// with an error, and the loss must be reported once the loop runs: the app
// used to wait for that reply forever, unseen and deaf to the lost bus.
// This test owns the process's default session bus, so it must be the first
// to ask for it.
TEST(SingleInstance, ABusThatDiesDuringACallBeforeTheEventLoopEndsTheCall)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // Calls to an object of this thread wait while this thread waits.
    QDBusConnection answerer = bus.connect(QStringLiteral("answerer"));
    QObject silent;
    ASSERT_TRUE(answerer.registerObject(QStringLiteral("/silent"), &silent));
    ASSERT_TRUE(answerer.registerService(QStringLiteral("org.ampora.Silent")));

    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QDBusConnection session = QDBusConnection::sessionBus();
    qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    PLSingleInstance instance(session);
    ASSERT_TRUE(instance.claim());
    ASSERT_TRUE(answerer.interface()->isServiceRegistered(QLatin1String(PLSingleInstance::serviceName)))
        << "another test made the default session bus first";
    QSignalSpy lost(&instance, &PLSingleInstance::sessionBusLost);

    // A hang is this test's failure: say so instead of leaving it to the
    // runner's timeout.
    std::mutex mutex;
    std::condition_variable answered;
    bool returned = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!answered.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) {
            std::fprintf(stderr, "FAILED: the call never returned after the session bus died\n");
            std::_Exit(1);
        }
    });
    const pid_t daemon = pid_t(bus.processId());
    std::thread killer([daemon] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(daemon, SIGKILL);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.ampora.Silent"), QStringLiteral("/silent"),
            QStringLiteral("org.ampora.Silent"), QStringLiteral("Wait")),
        QDBus::Block, 60000);
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    answered.notify_one();
    killer.join();
    watchdog.join();
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_LT(elapsed.elapsed(), 20000) << "the call waited for its timeout, not for the lost bus";
    bus.kill();
    POLL_EXPECT_TRUE(lost.size() == 1, 10000);
}

} // namespace
