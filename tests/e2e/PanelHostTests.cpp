#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "NotificationDaemon.h"
#include "PanelSession.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

#include "PollUntil.h"

// The real Ampora program on the panels that Debian ships, each started as
// a user's session would start it (Xvfb, openbox, a private bus, the
// panel's own settings in a fresh config folder), and on the notification
// daemons a desktop has or lacks.
namespace {
QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

double luminance(QRgb color)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct HostCase
{
    PanelHost host;
    const char *name;
};

const HostCase hostCases[]
    = {{PanelHost::TrayerLight, "trayer-light"}, {PanelHost::TrayerDark, "trayer-dark"},
        {PanelHost::XfceLight, "xfce-light"}, {PanelHost::XfceDark, "xfce-dark"},
        {PanelHost::LxqtLight, "lxqt-light"}, {PanelHost::LxqtDark, "lxqt-dark"}};

constexpr int panelHeight = PanelSession::panelHeight;

// Where two pictures differ, or a null rectangle.
QRect difference(const QImage &a, const QImage &b)
{
    QRect changed;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

int changedPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The contrast of the badge's ink against the panel behind it. The badge
// is the lower part of the icon; each of its pixels is compared with the
// same pixel of the panel once the icon is gone, and the figure is that of
// the inked pixels (the 90th percentile, above the anti-aliased edges).
double badgeContrast(const QImage &shown, const QImage &gone, const QRect &icon)
{
    std::vector<double> ratios;
    for (int y = icon.top() + icon.height() / 2; y <= icon.bottom(); ++y)
        for (int x = icon.left(); x <= icon.right(); ++x)
            if (shown.pixel(x, y) != gone.pixel(x, y))
                ratios.push_back(contrast(shown.pixel(x, y), gone.pixel(x, y)));
    if (ratios.size() < 10)
        return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() * 9 / 10];
}

QString shotsFolder()
{
    // AMPORA_DOCS_DIR puts them where the documentation shows them.
    const QString docs = qEnvironmentVariable("AMPORA_DOCS_DIR");
    return docs.isEmpty() ? QDir::currentPath() : docs;
}

class PanelHostTest : public ::testing::TestWithParam<HostCase>
{
};
} // namespace

TEST_P(PanelHostTest, BadgeReadsAtEveryChargeOnThePanel)
{
    const HostCase c = GetParam();
    const QString program = QString::fromLatin1(c.name).section(QLatin1Char('-'), 0, 0);
    const QString executable = program == QLatin1String("xfce") ? QStringLiteral("xfce4-panel")
        : program == QLatin1String("lxqt")                      ? QStringLiteral("lxqt-panel")
                                                                : program;
    for (const QString &tool : {executable, QStringLiteral("openbox"), QStringLiteral("Xvfb")})
        AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(tool), tool.toStdString());
    ASSERT_TRUE(QFileInfo(appPath()).isExecutable());

    FakePowerSupply power;
    power.addLaptop();
    PanelSession session(c.host);
    ASSERT_TRUE(session.panelIsMapped()) << c.name << ": " << session.panelReport().toStdString();

    // The empty panel, once it stopped changing.
    const QImage bare = session.waitForPanel();
    ASSERT_FALSE(bare.isNull()) << c.name << ": the panel never showed; "
                                << session.panelReport().toStdString();
    const QImage before = bare.copy(session.panelArea());

    QStringList environment = session.environment();
    environment << QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root();
    SessionProcess app(appPath(), {}, environment);

    // Waits for the panel to change from `previous` by at least `pixels`
    // pixels and then hold still for `quietMs` (a panel may show an empty
    // slot before it has fetched the icon).
    auto settled = [&](const QImage &previous, QImage &shot, int pixels, int quietMs = 600) {
        return pollUntil(
            [&] {
                const QImage first = session.panel();
                if (first.isNull() || changedPixels(previous, first) < pixels)
                    return false;
                shot = session.waitForStill(session.panelArea(), quietMs).copy(session.panelArea());
                return !shot.isNull() && changedPixels(previous, shot) >= pixels;
            },
            PanelSession::patienceMs);
    };
    struct State
    {
        const char *name;
        std::function<void()> apply;
    };
    const State states[] = {{"57", [] {}}, {"5", [&power] { power.setCapacity(5); }},
        {"100", [&power] {
             power.setCapacity(100);
             power.setAdapterOnline(true);
             power.setStatus(QStringLiteral("Full"));
         }}};
    QList<QImage> shots;
    QImage previous = before;
    for (const State &state : states) {
        state.apply();
        QImage shot;
        // The first icon inks a good part of its square; later changes at least a digit.
        // At start the tray sizes its slot and the panel says how dark it is:
        // the first picture must hold longer.
        const bool first = shots.isEmpty();
        ASSERT_TRUE(settled(first ? before : previous, shot, first ? 60 : 10, first ? 2000 : 600))
            << c.name << " at " << state.name << " %";
        shots << shot;
        previous = shot;
    }
    // The panel without the icon, for the background behind it.
    app.process().terminate();
    EXPECT_TRUE(app.waitForFinished(10000));
    QImage gone;
    ASSERT_TRUE(settled(previous, gone, 60));

    // The low charge turns everything the icon inks red: what changed is the icon.
    const QRect icon = difference(shots[0], shots[1]);
    ASSERT_TRUE(icon.isValid());
    EXPECT_LE(icon.width(), 2 * panelHeight);
    QList<QImage> crops;
    for (int i = 0; i < shots.size(); ++i) {
        const double ratio = badgeContrast(shots[i], gone, icon);
        std::cout << "[ CONTRAST ] " << c.name << " " << states[i].name << " %: " << ratio << " : 1, icon "
                  << icon.width() << "x" << icon.height() << std::endl;
        EXPECT_GE(ratio, 3.0) << c.name << " at " << states[i].name << " %";
        crops << shots[i].copy(QRect(icon.center().x() - 20, 0, 40, panelHeight));
    }

    // Real size and four times, side by side, for a look by eye.
    QImage sheet(40 * 3, panelHeight, QImage::Format_RGB32);
    QPainter painter(&sheet);
    for (int i = 0; i < crops.size(); ++i)
        painter.drawImage(40 * i, 0, crops[i]);
    painter.end();
    const QString base = shotsFolder() + QStringLiteral("/panel-") + QLatin1String(c.name);
    EXPECT_TRUE(sheet.save(base + QStringLiteral(".png")));
    EXPECT_TRUE(sheet.scaled(sheet.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(base + QStringLiteral("-4x.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, PanelHostTest, ::testing::ValuesIn(hostCases), [](const ::testing::TestParamInfo<HostCase> &host) {
        QString name = QString::fromLatin1(host.param.name);
        name.remove(QLatin1Char('-'));
        return name.toStdString();
    });

// --- Notifications --------------------------------------------------------

namespace {
void startAsAReturningUserWithTheWindowHidden()
{
    QSettings settings(
        TestEnvironment::configHome() + QStringLiteral("/Ampora/Ampora.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("WelcomeWindowShown"), true);
    settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
}

// A laptop at 4 % on battery: the low-battery warning comes at the first check.
void lowBattery(FakePowerSupply &power)
{
    power.addLaptop(false);
    power.setCapacity(4);
}
} // namespace

TEST(LowBatteryWarning, StaysOnTheDesktopWithItsIconUntilDismissed)
{
    AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QStringLiteral("dunst")), "dunst");
    NotificationDaemon daemon(NotificationDaemon::Service::DunstWithTimeouts);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
    // What Ampora asks of the daemon, as the bus carries it.
    SessionProcess monitor(QStringLiteral("dbus-monitor"),
        {QStringLiteral("--address"), daemon.busAddress(),
            QStringLiteral("interface='org.freedesktop.Notifications',member='Notify'")},
        {});
    ASSERT_TRUE(monitor.waitForOutput(QStringLiteral("NameAcquired"), 10000));
    FakePowerSupply power;
    lowBattery(power);
    // Not a first start, and the main window stays hidden: only the warning maps.
    startAsAReturningUserWithTheWindowHidden();
    SessionProcess app(appPath(), {},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + daemon.busAddress(),
            QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root(),
            QStringLiteral("QT_QPA_PLATFORM=offscreen")});

    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 1; }, 60000));
    QString call;
    ASSERT_TRUE(pollUntil(
        [&] {
            monitor.waitForOutput(QStringLiteral("variant byte"), 100);
            call = QString::fromUtf8(monitor.output()).simplified();
            return call.contains(QStringLiteral("string \"urgency\" variant byte"));
        },
        60000))
        << call.toStdString();
    EXPECT_TRUE(call.contains(QStringLiteral("string \"urgency\" variant byte 2"))) << call.toStdString();
    // No timeout of its own: the daemon's rule for critical ones holds.
    EXPECT_TRUE(call.contains(QRegularExpression(QStringLiteral("\\] int32 (-1|0)$")))) << call.toStdString();
    // The daemon lets a normal notification go after its timeout; a
    // critical one stays. A normal one of the test's own comes and goes
    // while the warning stays.
    QDBusMessage notify = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("Notify"));
    notify << QStringLiteral("test") << 0u << QString() << QStringLiteral("A normal one") << QString()
           << QStringList() << QVariantMap() << -1;
    ASSERT_EQ(daemon.connection().call(notify).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 2; }, 60000));
    ASSERT_TRUE(pollUntil([&] { return daemon.displayedCount() == 1; }, 60000))
        << "the normal notification never went";
    const QList<QJsonObject> gone = daemon.history();
    ASSERT_EQ(gone.size(), 1);
    EXPECT_EQ(gone[0].value(QStringLiteral("summary")).toString(), QStringLiteral("A normal one"))
        << "the warning went before it was dismissed";

    const QList<QJsonObject> history = daemon.closeAllAndReadHistory();
    ASSERT_EQ(history.size(), 2);
    const QString warning
        = QStringLiteral("Your computer will sleep soon unless plugged into a power outlet.");
    const auto entry = std::find_if(history.begin(), history.end(),
        [&](const QJsonObject &e) { return e.value(QStringLiteral("body")).toString() == warning; });
    ASSERT_NE(entry, history.end());
    EXPECT_FALSE(entry->value(QStringLiteral("icon_path")).toString().isEmpty());
    app.process().terminate();
    EXPECT_TRUE(app.waitForFinished(10000));
}

// The two ways a listed service fails a call: its program exits as it
// starts, or it runs and answers Notify with an error.
class FailingServiceTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(FailingServiceTest, LowBatteryWarningShownInOurOwnWindow)
{
    const bool running = GetParam();
    AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QStringLiteral("xdotool")), "xdotool");
    NotificationDaemon daemon(
        running ? NotificationDaemon::Service::None : NotificationDaemon::Service::ActivatableOnly);
    ASSERT_TRUE(daemon.error().isEmpty()) << qPrintable(daemon.error());
    std::unique_ptr<SessionProcess> service;
    if (running) {
        service = std::make_unique<SessionProcess>(QStringLiteral("/usr/bin/python3"),
            QStringList {QStringLiteral(AMPORA_TESTS_DIR "/e2e/FailingNotificationService.py")},
            QStringList {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + daemon.busAddress()});
        AMPORA_SKIP_WITHOUT_TOOL(
            service->waitForOutput(QStringLiteral("READY")), "python3-dbus (for the failing service)");
    }
    PrivateDisplay display;
    ASSERT_TRUE(display.isRunning());
    FakePowerSupply power;
    lowBattery(power);
    // Not a first start, and the main window stays hidden: only the warning maps.
    startAsAReturningUserWithTheWindowHidden();
    SessionProcess app(appPath(), {},
        {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + daemon.busAddress(),
            QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root(),
            QStringLiteral("DISPLAY=") + display.display(), QStringLiteral("QT_QPA_PLATFORM=xcb")});

    // No tray on this display: the one window Ampora maps is the warning.
    auto visibleWindows = [&] {
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.display());
        search.setProcessEnvironment(env);
        search.start(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                QString::number(app.process().processId())});
        search.waitForFinished(10000);
        return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Shown once the failure is handled, and only once.
    ASSERT_TRUE(pollUntil(
        [&] {
            return app.errorsSoFar().contains("The notification service failed")
                && visibleWindows().size() == 1;
        },
        60000));
    EXPECT_EQ(visibleWindows().size(), 1) << "shown once";
    QImage::fromData(display.screenshot(), "PNG")
        .save(QDir::current().filePath(QStringLiteral("PanelHostTests-own-warning-%1.png").arg(running)));

    app.process().terminate();
    ASSERT_TRUE(app.waitForFinished(10000));
    const QString log = QString::fromUtf8(app.process().readAllStandardError());
    EXPECT_EQ(log.count(QStringLiteral("The notification service failed")), 1) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Services, FailingServiceTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool> &failure) {
        return std::string(failure.param ? "ErrorsOnNotify" : "ExitsOnStart");
    });
