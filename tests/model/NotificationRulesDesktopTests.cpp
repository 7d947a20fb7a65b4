#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "FakePowerSupply.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "NotificationDaemon.h"
#include "NotificationTestSupport.h"

#include <QDBusInterface>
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
    MWPreferences::sharedPreferences()->setSoundName(QString());
    MWPreferences::sharedPreferences()->setNotifications({
        {QStringLiteral("Battery"),
            QVariantMap {{QStringLiteral("low-battery-enabled"), 1}, {QStringLiteral("level-enabled"), 1},
                {QStringLiteral("level-amount"), 20}, {QStringLiteral("reminder-enabled"), 1}}},
        {QStringLiteral("Charging"), QVariantMap {{QStringLiteral("fully-charged-enabled"), 1}}},
    });
    ASSERT_TRUE(APBattery::sharedInstance()->hasBatteryInstalled());

    APBatteryNotifications::sharedNotificationCenter()->start();
    ASSERT_TRUE(MWUserNotificationCenter::defaultNotificationCenter()->supportsNotificationCenter());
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
    APBatteryNotifications::sharedNotificationCenter()->check();
    QDBusInterface service(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QDBusConnection::sessionBus());
    ASSERT_TRUE(service.call(QStringLiteral("GetServerInformation")).type() == QDBusMessage::ReplyMessage);
    EXPECT_EQ(daemon.displayedCount(), 0);
    APBatteryNotifications::sharedNotificationCenter()->cancel();
}
