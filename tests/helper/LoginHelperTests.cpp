#include "APLAppDelegate.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

TEST(LoginHelper, FindsAmporaBesideItInTheBundle)
{
    const struct
    {
        const char *helper;
        const char *ampora;
    } cases[] = {
        {"/Applications/Ampora.app/Contents/Library/LoginItems/AmporaHelper",
            "/Applications/Ampora.app/Contents/MacOS/Ampora"},
        {"/opt/Ampora.app/Contents/Library/LoginItems//AmporaHelper",
            "/opt/Ampora.app/Contents/MacOS/Ampora"},
        {"/home/me/My Apps/Ampora.app/Contents/Library/LoginItems/AmporaHelper",
            "/home/me/My Apps/Ampora.app/Contents/MacOS/Ampora"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            APLAppDelegate::mainExecutablePath(QString::fromUtf8(c.helper)), QString::fromUtf8(c.ampora));
}

// The real helper program in a bundle of the test's own, whose "Ampora"
// only leaves a mark that it was started.
class LoginHelperProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        const QString contents
            = TestEnvironment::makeFolder(QStringLiteral("bundle")) + QStringLiteral("/Ampora.app/Contents");
        helper = contents + QStringLiteral("/Library/LoginItems/AmporaHelper");
        mark = contents + QStringLiteral("/started");
        QDir().mkpath(contents + QStringLiteral("/Library/LoginItems"));
        QDir().mkpath(contents + QStringLiteral("/MacOS"));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("AMPORA_HELPER"), helper));
        const QString ampora = contents + QStringLiteral("/MacOS/Ampora");
        ASSERT_TRUE(TestEnvironment::writeFile(
            ampora, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../started\"\n"));
        QFile::setPermissions(ampora, QFile::permissions(ampora) | QFileDevice::ExeOwner);
    }

    // Runs the helper to its end and gives Ampora's stand-in a moment.
    bool runHelper()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process.setProcessEnvironment(environment);
        process.start(helper, {});
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    bool amporaWasStarted()
    {
        return QTest::qWaitFor([&] { return QFile::exists(mark); }, 5000);
    }

    PrivateBus bus;
    QString helper;
    QString mark;
};

TEST_F(LoginHelperProgram, StartsAmporaWhenItIsNotRunning)
{
    ASSERT_TRUE(runHelper());
    EXPECT_TRUE(amporaWasStarted());
}

TEST_F(LoginHelperProgram, LeavesARunningAmporaAlone)
{
    QDBusConnection ampora = QDBusConnection::connectToBus(bus.address(), QStringLiteral("running-ampora"));
    ASSERT_TRUE(ampora.registerService(QStringLiteral("org.ampora.Ampora")));
    ASSERT_TRUE(runHelper());
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(mark));
    QDBusConnection::disconnectFromBus(QStringLiteral("running-ampora"));
}

TEST_F(LoginHelperProgram, AnotherProgramWithALikeNameIsNotAmpora)
{
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lookalike"));
    ASSERT_TRUE(other.registerService(QStringLiteral("org.ampora.ampora")));
    ASSERT_TRUE(runHelper());
    EXPECT_TRUE(amporaWasStarted());
    QDBusConnection::disconnectFromBus(QStringLiteral("lookalike"));
}
