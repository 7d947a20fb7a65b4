#include "PLTimeZoneWatcher.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

// timedated's reports on a private bus standing in for the system bus, from
// a stand-in that owns its name: each reported zone is taken and told once,
// however often the report repeats.
namespace {
bool standInAvailable()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import dbus, dbus.mainloop.glib, gi.repository.GLib")});
    return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}
} // namespace

TEST(TimeZoneWatcher, TakesTheZoneTimedateReports)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    AMPORA_SKIP_WITHOUT_TOOL(standInAvailable(), "python3-dbus (for the timedated stand-in)");
    QProcess timedate;
    timedate.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(AMPORA_TESTS_DIR "/platform/TimedateStandIn.py"), bus.address()});
    ASSERT_TRUE(pollUntil(
        [&] {
            timedate.waitForReadyRead(100);
            return timedate.canReadLine();
        },
        20000))
        << timedate.readAllStandardError().toStdString();
    ASSERT_EQ(timedate.readLine().trimmed(), QByteArray("READY"));

    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "UTC");
    PLTimeZoneWatcher::resetDefaultTimeZone();
    PLTimeZoneWatcher watcher(bus.address(), TestEnvironment::home() + QStringLiteral("/localtime"));
    ASSERT_TRUE(watcher.isWatchingBus());
    int changes = 0;
    QObject::connect(&watcher, &PLTimeZoneWatcher::timeZoneDidChange, &watcher, [&changes] { ++changes; });

    struct Case
    {
        const char *report;
        const char *zone;
    };
    const Case cases[] = {
        {"changed Asia/Tokyo\n", "Asia/Tokyo"},
        {"invalidated\n", "America/New_York"},
        {"changed Europe/Berlin\n", "Europe/Berlin"},
    };
    for (const Case &c : cases) {
        // The zone the system now has, as the process reads it afresh.
        qputenv("TZ", c.zone);
        const int before = changes;
        // The watcher's subscription reaches the bus a moment after it
        // starts; the report repeats until it is heard.
        EXPECT_TRUE(pollUntil(
            [&] {
                timedate.write(c.report);
                timedate.waitForBytesWritten(1000);
                QTest::qWait(50);
                return changes > before;
            },
            20000))
            << c.report;
        EXPECT_EQ(changes, before + 1) << c.report;
        EXPECT_EQ(PLTimeZoneWatcher::currentTimeZoneID(), QLatin1String(c.zone)) << c.report;
    }

    timedate.closeWriteChannel();
    timedate.waitForFinished(5000);
    qputenv("TZ", savedZone);
    PLTimeZoneWatcher::resetDefaultTimeZone();
}
