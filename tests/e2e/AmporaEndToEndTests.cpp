#include "DesktopSession.h"
#include "FakePowerSupply.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

// The real Ampora program in a private session: its own bus, display, tray
// or watcher, and a fake battery.
namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

class AmporaEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "dbus-daemon is not available";
        ASSERT_TRUE(QFileInfo(appPath()).isExecutable()) << appPath().toStdString();
        client = std::make_unique<QDBusConnection>(bus.connect(QStringLiteral("panel")));
    }

    std::unique_ptr<SessionProcess> startAmpora(const QStringList &extraEnvironment = {})
    {
        QStringList environment {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address(),
            QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root()};
        environment << extraEnvironment;
        return std::make_unique<SessionProcess>(appPath(), QStringList {}, environment);
    }

    QStringList registeredItems()
    {
        return getProperty(*client, watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
            QStringLiteral("RegisteredStatusNotifierItems"))
            .toStringList();
    }
    QVariant itemProperty(const QString &service, const QString &name)
    {
        return getProperty(*client, service, QStringLiteral("/StatusNotifierItem"), itemInterface, name);
    }

    PrivateSessionBus bus;
    FakePowerSupply power;
    std::unique_ptr<QDBusConnection> client;
};

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 90 ? 1 : 0;
    return n;
}
} // namespace

TEST_F(AmporaEndToEndTest, StatusNotifierItemCarriesTheChargeAndFollowsTheBattery)
{
    if (!watcherStandInAvailable())
        GTEST_SKIP() << "python3-dbus is not available for the watcher stand-in";
    power.addLaptop();
    auto watcher = startWatcher(bus, /*showsLabels=*/true);
    ASSERT_TRUE(watcher);
    auto app = startAmpora();

    QTRY_VERIFY_WITH_TIMEOUT(!registeredItems().isEmpty(), 20000);
    const QString service = registeredItems().first();
    QTRY_COMPARE_WITH_TIMEOUT(
        itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("57%"), 20000);
    const auto tip = itemProperty(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
    EXPECT_EQ(tip.currentSignature(), QStringLiteral("(sa(iiay)ss)"));

    // The battery drops: the badge follows within the re-read interval.
    power.setCapacity(56);
    QTRY_COMPARE_WITH_TIMEOUT(
        itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("56%"), 40000);

    // The panel restarts: the item registers with the new watcher.
    watcher->kill();
    watcher = startWatcher(bus, true);
    ASSERT_TRUE(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(registeredItems().contains(service), 20000);

    // A second start hands over to this one and leaves quietly.
    auto second = startAmpora();
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->process().exitCode(), 0);
    EXPECT_EQ(app->process().state(), QProcess::Running);

    app->process().terminate();
    EXPECT_TRUE(app->waitForFinished(10000));
}

TEST_F(AmporaEndToEndTest, WithoutABatteryOnlyTheIconShows)
{
    if (!watcherStandInAvailable())
        GTEST_SKIP() << "python3-dbus is not available for the watcher stand-in";
    auto watcher = startWatcher(bus, true);
    ASSERT_TRUE(watcher);
    auto app = startAmpora();

    QTRY_VERIFY_WITH_TIMEOUT(!registeredItems().isEmpty(), 20000);
    const QString service = registeredItems().first();
    QTRY_VERIFY_WITH_TIMEOUT(itemProperty(service, QStringLiteral("IconPixmap")).isValid(), 20000);
    EXPECT_EQ(itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QString());

    app->process().terminate();
    ASSERT_TRUE(app->waitForFinished(10000));
    const QString log = QString::fromUtf8(app->process().readAllStandardError());
    EXPECT_EQ(log.count(QStringLiteral("[DEBUG] No battery installed!")), 1) << log.toStdString();
}

TEST_F(AmporaEndToEndTest, XEmbedTrayShowsTheIconWithTheBadge)
{
    PrivateDisplay display;
    if (!display.isRunning())
        GTEST_SKIP() << "Xvfb is not available";
    power.addLaptop();
    // A light tray strip across the top, as a panel would have.
    SessionProcess tray(QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
            QStringLiteral("26"), QStringLiteral("--transparent"), QStringLiteral("false"),
            QStringLiteral("--tint"), QStringLiteral("0xdddddd")},
        {QStringLiteral("DISPLAY=") + display.display()});
    if (tray.process().state() != QProcess::Running)
        GTEST_SKIP() << "trayer is not available";
    auto app = startAmpora(
        {QStringLiteral("DISPLAY=") + display.display(), QStringLiteral("QT_QPA_PLATFORM=xcb")});

    // The tray's strip at the top right, where the embedded icon appears.
    const QRect strip(640 - 60, 0, 60, 26);
    auto grab = [&display] { return QImage::fromData(display.screenshot(), "PNG"); };
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = grab(), !shot.isNull() && darkPixels(shot, strip) > 40), 30000);
    // Kept beside the test program for a look by eye.
    shot.save(QDir::current().filePath(QStringLiteral("AmporaEndToEndTests-tray-57.png")));
    // The badge sits in the lower half of the square icon, the battery above.
    const QRect icon = strip.adjusted(strip.width() - 26, 0, 0, 0);
    EXPECT_GT(darkPixels(shot, QRect(icon.left(), 13, icon.width(), 13)), 20);
    EXPECT_GT(darkPixels(shot, QRect(icon.left(), 0, icon.width(), 13)), 20);

    power.setCapacity(56);
    const QImage before = shot.copy(icon);
    QTRY_VERIFY_WITH_TIMEOUT((shot = grab(), !shot.isNull() && shot.copy(icon) != before), 40000);
    shot.save(QDir::current().filePath(QStringLiteral("AmporaEndToEndTests-tray-56.png")));

    app->process().terminate();
    EXPECT_TRUE(app->waitForFinished(10000));
}
