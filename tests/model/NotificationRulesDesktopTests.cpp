#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "FakePowerSupply.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "NotificationDaemon.h"
#include "NotificationTestSupport.h"
#include "PLDesktopNotifications.h"
#include "PLSysfsPowerSources.h"

#include <QElapsedTimer>

#include <QDBusMessage>
#include <gtest/gtest.h>

// A start on a battery at 4 % and discharging, with dunst as the desktop's
// notification service: the low-battery warning is on the desktop at once.
TEST(NotificationRulesOnTheDesktop, LowBatteryWarningReachesDunstAtStart)
{
    NotificationDaemon daemon(NotificationDaemon::Service::Dunst);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
    // Before anything opens the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.busAddress().toUtf8());

    FakePowerSupply supply;
    supply.addLaptop(false);
    supply.setCapacity(4);
    MWPreferences preferences(MWPreferences::defaultSettingsPath());
    preferences.setSoundName(QString());
    preferences.setNotifications({
        {QStringLiteral("Battery"),
            QVariantMap {{QStringLiteral("low-battery-enabled"), 1}, {QStringLiteral("level-enabled"), 1},
                {QStringLiteral("level-amount"), 20}, {QStringLiteral("reminder-enabled"), 1}}},
        {QStringLiteral("Charging"), QVariantMap {{QStringLiteral("fully-charged-enabled"), 1}}},
    });
    APBattery battery(std::make_unique<PLSysfsPowerSources>(supply.root(), nullptr));
    ASSERT_TRUE(battery.hasBatteryInstalled());

    MWUserNotificationCenter center(PLDesktopNotifications::createIfAvailable());
    ASSERT_TRUE(center.supportsNotificationCenter());
    APBatteryNotifications rules(&battery, &preferences, &center, nullptr);
    rules.start();
    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 1; }));

    const QList<QJsonObject> history = daemon.closeAllAndReadHistory();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value(QStringLiteral("appname")).toString(), QStringLiteral("Ampora"));
    EXPECT_EQ(history[0].value(QStringLiteral("summary")).toString(), QStringLiteral("Ampora"));
    EXPECT_EQ(history[0].value(QStringLiteral("body")).toString(),
        QStringLiteral("Your computer will sleep soon unless plugged into a power outlet."));

    // The next poll finds the warning already given. A Notify it sent would
    // travel on the same connection ahead of this call, so once the daemon
    // has answered, it has seen everything the check asked for.
    rules.check();
    // A plain call: an interface object would introspect the service, and
    // Qt keeps what it learns with the bus connection, beyond this test.
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("GetServerInformation"));
    ASSERT_TRUE(QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage);
    EXPECT_EQ(daemon.displayedCount(), 0);
    rules.cancel();
}

// The charger comes while the critical warning is on the desktop (dunst as
// shipped keeps critical notifications until they are closed): the kernel's
// report of the adapter is enough to take it off, well within 30 s and
// without waiting for the next poll of the rules.
TEST(NotificationRulesOnTheDesktop, ChargerTakesTheCriticalWarningOff)
{
    NotificationDaemon daemon(NotificationDaemon::Service::DunstWithTimeouts);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());

    FakePowerSupply supply;
    supply.addLaptop(false);
    supply.setCapacity(4);
    MWPreferences preferences(MWPreferences::defaultSettingsPath());
    preferences.setSoundName(QString());
    preferences.setNotifications({
        {QStringLiteral("Battery"), QVariantMap {{QStringLiteral("low-battery-enabled"), 1}}},
        {QStringLiteral("Charging"), QVariantMap {{QStringLiteral("fully-charged-enabled"), 1}}},
    });
    auto owned = std::make_unique<PLSysfsPowerSources>(supply.root(), nullptr);
    PLSysfsPowerSources *sources = owned.get();
    APBattery battery(std::move(owned));
    MWUserNotificationCenter center(PLDesktopNotifications::createIfAvailable(daemon.connection()));
    ASSERT_TRUE(center.supportsNotificationCenter());
    APBatteryNotifications rules(&battery, &preferences, &center, nullptr);
    rules.start();
    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 1; }));

    supply.setStatus(QStringLiteral("Charging"));
    supply.setAdapterOnline(true);
    QElapsedTimer sinceOnline;
    sinceOnline.start();
    sources->recheck();
    ASSERT_TRUE(battery.isConnectedToPowerSource());
    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 0; }, 30000));
    EXPECT_LT(sinceOnline.elapsed(), 30000);

    // Closed, not dismissed by the user: it is in dunst's history, and what
    // the rules gave is all there was.
    const QList<QJsonObject> history = daemon.closeAllAndReadHistory();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value(QStringLiteral("body")).toString(),
        QStringLiteral("Your computer will sleep soon unless plugged into a power outlet."));
    EXPECT_TRUE(center.notificationDict().isEmpty());
    rules.cancel();
}
