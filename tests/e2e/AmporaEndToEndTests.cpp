#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "TestTools.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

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
        AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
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

    PrivateBus bus;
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
    AMPORA_SKIP_WITHOUT_TOOL(watcherStandInAvailable(), "python3-dbus (for the watcher stand-in)");
    power.addLaptop();
    auto watcher = startWatcher(bus, /*showsLabels=*/true);
    ASSERT_TRUE(watcher);
    auto app = startAmpora();

    POLL_EXPECT_TRUE(!registeredItems().isEmpty(), 20000);
    const QString service = registeredItems().first();
    POLL_EXPECT_EQ(
        itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("57%"), 20000);
    const auto tip = itemProperty(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
    EXPECT_EQ(tip.currentSignature(), QStringLiteral("(sa(iiay)ss)"));

    // The battery drops: the badge follows within the re-read interval.
    power.setCapacity(56);
    POLL_EXPECT_EQ(
        itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("56%"), 40000);

    // The panel restarts: the item registers with the new watcher.
    watcher->kill();
    watcher = startWatcher(bus, true);
    ASSERT_TRUE(watcher);
    POLL_EXPECT_TRUE(registeredItems().contains(service), 20000);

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
    AMPORA_SKIP_WITHOUT_TOOL(watcherStandInAvailable(), "python3-dbus (for the watcher stand-in)");
    auto watcher = startWatcher(bus, true);
    ASSERT_TRUE(watcher);
    auto app = startAmpora();

    POLL_EXPECT_TRUE(!registeredItems().isEmpty(), 20000);
    const QString service = registeredItems().first();
    POLL_EXPECT_TRUE(itemProperty(service, QStringLiteral("IconPixmap")).isValid(), 20000);
    EXPECT_EQ(itemProperty(service, QStringLiteral("XAyatanaLabel")).toString(), QString());

    app->process().terminate();
    ASSERT_TRUE(app->waitForFinished(10000));
    const QString log = QString::fromUtf8(app->process().readAllStandardError());
    EXPECT_EQ(log.count(QStringLiteral("No battery installed!")), 1) << log.toStdString();
}

TEST_F(AmporaEndToEndTest, XEmbedTrayShowsTheIconWithTheBadge)
{
    PrivateDisplay display;
    AMPORA_SKIP_WITHOUT_TOOL(display.isRunning(), "Xvfb");
    power.addLaptop();
    // A light tray strip across the top, as a panel would have.
    SessionProcess tray(QStringLiteral("trayer"),
        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
            QStringLiteral("26"), QStringLiteral("--transparent"), QStringLiteral("false"),
            QStringLiteral("--tint"), QStringLiteral("0xdddddd")},
        {QStringLiteral("DISPLAY=") + display.display()});
    AMPORA_SKIP_WITHOUT_TOOL(tray.process().state() == QProcess::Running, "trayer");
    auto app = startAmpora(
        {QStringLiteral("DISPLAY=") + display.display(), QStringLiteral("QT_QPA_PLATFORM=xcb")});

    // Inside the tray's slot at the top right: the tray's light background
    // with the icon on it. The root window around the tray is black, so the
    // area stays clear of the slot's edges.
    const QRect icon(640 - 22, 0, 22, 26);
    auto grab = [&display] { return QImage::fromData(display.screenshot(), "PNG"); };
    auto shows = [](const QImage &image, const QRect &area) {
        // The badge sits in the lower half of the square, the battery above;
        // both dark on the light tray.
        const QRect top(area.left(), area.top(), area.width(), area.height() / 2);
        const QRect bottom(area.left(), area.top() + area.height() / 2, area.width(), area.height() / 2);
        const int light = area.width() * area.height() - darkPixels(image, area);
        return !image.isNull() && light > area.width() * area.height() / 2 && darkPixels(image, top) > 15
            && darkPixels(image, bottom) > 15;
    };
    QImage shot;
    ASSERT_TRUE(pollUntil([&] { return shows(shot = grab(), icon); }, 30000));
    // Kept beside the test program for a look by eye.
    shot.save(QDir::current().filePath(QStringLiteral("AmporaEndToEndTests-tray-57.png")));

    const QImage before = shot.copy(icon);
    power.setCapacity(56);
    POLL_EXPECT_TRUE((shot = grab(), shows(shot, icon) && shot.copy(icon) != before), 40000);
    shot.save(QDir::current().filePath(QStringLiteral("AmporaEndToEndTests-tray-56.png")));

    app->process().terminate();
    EXPECT_TRUE(app->waitForFinished(10000));
}
