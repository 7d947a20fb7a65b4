#include "LogCapture.h"
#include "PLSingleInstance.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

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

} // namespace
