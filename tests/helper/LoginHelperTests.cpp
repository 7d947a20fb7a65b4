/*
 * Tests how the login helper finds its own tree and starts Ampora only when no program owns the
 * org.ampora.Ampora name on a private session bus. The path tests feed fixed paths to static
 * functions of APLAppDelegate and PLBundle. The fixture copies the built helper, named by
 * AMPORA_HELPER, into a new tree whose bin/ampora is a shell script that appends to a file named
 * started. It then runs the helper against the PrivateBus, and whether that file appears tells
 * whether the helper launched Ampora.
 */
#include "APLAppDelegate.h"
#include "PLBundle.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// The second case expects the doubled slash to be gone from the answer. The third expects a folder
// with a space to be kept whole, and the last expects a tree at the root to give /bin/ampora.
TEST(LoginHelper, FindsAmporaInItsOwnTree)
{
    const struct
    {
        const char *helper;
        const char *ampora;
    } cases[] = {
        {"/usr/libexec/ampora/ampora-helper", "/usr/bin/ampora"},
        {"/opt/ampora//libexec/ampora/ampora-helper", "/opt/ampora/bin/ampora"},
        {"/home/me/My Apps/ampora/libexec/ampora/ampora-helper", "/home/me/My Apps/ampora/bin/ampora"},
        {"/libexec/ampora/ampora-helper", "/bin/ampora"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            APLAppDelegate::mainExecutablePath(QString::fromUtf8(c.helper)), QString::fromUtf8(c.ampora));
}

// Every program finds the tree it belongs to from its own place, wherever the
// tree was installed or moved.
TEST(LoginHelper, EveryProgramFindsItsTree)
{
    const struct
    {
        const char *program;
        const char *prefix;
    } cases[] = {
        {"/usr/bin/ampora", "/usr"},
        {"/usr/libexec/ampora/ampora-app", "/usr"},
        {"/opt/x/libexec/ampora/ampora-helper", "/opt/x"},
        {"/home/me/build/test/bin/ampora", "/home/me/build/test"},
        // Not in the layout (a test program): the folder above its own.
        {"/home/me/build/test/tests/SomeTests", "/home/me/build/test"},
        // A folder that merely ends like one of ours is not mistaken for it.
        {"/srv/mybin/ampora", "/srv"},
    };
    // The streamed program path names the failing case, since otherwise only the two compared
    // values are printed.
    for (const auto &c : cases)
        EXPECT_EQ(PLBundle::prefix(QString::fromUtf8(c.program)), QString::fromUtf8(c.prefix)) << c.program;
    // Each builder joins a prefix with a fixed tail, and prefix() maps these same tails back to
    // /usr in the cases above.
    EXPECT_EQ(PLBundle::appExecutablePath(QStringLiteral("/usr")),
        QStringLiteral("/usr/libexec/ampora/ampora-app"));
    EXPECT_EQ(PLBundle::helperExecutablePath(QStringLiteral("/usr")),
        QStringLiteral("/usr/libexec/ampora/ampora-helper"));
    EXPECT_EQ(PLBundle::commandExecutablePath(QStringLiteral("/usr")), QStringLiteral("/usr/bin/ampora"));
}

// The real helper program in an installed tree of the test's own, whose
// `ampora` only leaves a mark that it was started.
class LoginHelperProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every later step needs the private bus, so the test stops at once if the daemon gave no
        // address.
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        const QString prefix = TestEnvironment::makeFolder(QStringLiteral("tree"));
        helper = PLBundle::helperExecutablePath(prefix);
        mark = prefix + QStringLiteral("/started");
        QDir().mkpath(QFileInfo(helper).path());
        QDir().mkpath(prefix + QStringLiteral("/bin"));
        // The copy sits where helperExecutablePath puts it, so the helper, finding Ampora from its
        // own place, reaches the script written below.
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("AMPORA_HELPER"), helper));
        const QString ampora = PLBundle::commandExecutablePath(prefix);
        // dirname "$0" is prefix/bin, so the mark always lands at prefix/started, which is `mark`,
        // whatever the working directory.
        ASSERT_TRUE(TestEnvironment::writeFile(
            ampora, "#!/bin/sh\necho started >> \"$(dirname \"$0\")/../started\"\n"));
        // Without the owner's execute bit the helper could not run the script, and the mark would
        // never appear.
        QFile::setPermissions(ampora, QFile::permissions(ampora) | QFileDevice::ExeOwner);
    }

    // Runs the helper to its end and gives Ampora's stand-in a moment.
    bool runHelper()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Pointing the helper at the private bus means only names registered by these tests decide
        // whether Ampora counts as running.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        process.setProcessEnvironment(environment);
        process.start(helper, {});
        // Gives false on a 30-second timeout, a crash or any nonzero exit code.
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    bool amporaWasStarted()
    {
        // Polls for up to 5 seconds while processing events, because the script runs on its own
        // and may finish after the helper has exited.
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
    // Owning the exact service name is what makes Ampora count as already running.
    ASSERT_TRUE(ampora.registerService(QStringLiteral("org.ampora.Ampora")));
    ASSERT_TRUE(runHelper());
    // An absence cannot be polled for, so a fixed 300 ms gives a late launch time to leave its
    // mark before the check.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(mark));
    QDBusConnection::disconnectFromBus(QStringLiteral("running-ampora"));
}

TEST_F(LoginHelperProgram, AnotherProgramWithALikeNameIsNotAmpora)
{
    QDBusConnection other = QDBusConnection::connectToBus(bus.address(), QStringLiteral("lookalike"));
    // Bus names are case-sensitive, so this name differs only in case and the helper must still
    // start Ampora.
    ASSERT_TRUE(other.registerService(QStringLiteral("org.ampora.ampora")));
    ASSERT_TRUE(runHelper());
    EXPECT_TRUE(amporaWasStarted());
    QDBusConnection::disconnectFromBus(QStringLiteral("lookalike"));
}
