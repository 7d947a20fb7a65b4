// The real Ampora program docked under its icon in a real tray (trayer) on
// Xvfb with openbox, on a private bus whose settings portal turns from light
// to dark: the icon's click opens the window, the toolbar's settings menu
// leads to the tips, Esc leads back, and both pages follow
// the scheme live. AMPORA_DOCS_DIR=docs renews the main window's screenshots
// kept in the repository.
#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "FakeSettingsPortal.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Upper bound in milliseconds for every poll and wait in this test; each step that does not happen
// within it fails.
constexpr int kTimeoutMs = 20000;
// Height in pixels of the trayer panel along the top edge, passed to trayer as its --height.
constexpr int kPanelHeight = 24;

// Relative luminance from 0 (black) to 1 (white): each channel is turned from sRGB to linear light
// and then weighted. For example, a gray of 89 per channel gives about 0.1 and a gray of 203 gives
// about 0.6, which are the dark and light thresholds used below.
double luminance(QRgb color)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

// The share of pixels that differ between two pictures of the same size.
double changedShare(const QImage &a, const QImage &b)
{
    // Pictures of different sizes, or a null first picture, count as fully changed (1), so a
    // failed grab never looks like a match.
    if (a.size() != b.size() || a.isNull())
        return 1;
    qint64 n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    // For example, 50 differing pixels in a 100 × 100 crop give 0.005.
    return double(n) / double(a.width() * a.height());
}

class TipsPageDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "openbox", "trayer", "xdotool", "import"})
            AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QString::fromLatin1(tool)), tool);
        ASSERT_TRUE(QFileInfo(qEnvironmentVariable("AMPORA_APP")).isExecutable());
        ASSERT_TRUE(display.isRunning());
        ASSERT_TRUE(bus.isRunning());
        // The portal starts at scheme value 2, the same value the loop below uses for light, so
        // the app first comes up light.
        settings = std::make_unique<FakeSettingsPortal>(bus, 2);

        const QString config = TestEnvironment::makeFolder(QStringLiteral("config"));
        {
            // A returning user whose window starts hidden.
            QSettings ampora(config + QStringLiteral("/Ampora/Ampora.conf"), QSettings::IniFormat);
            ampora.setValue(QStringLiteral("WelcomeWindowShown"), true);
            ampora.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
        }
        // Ampora reads this fake laptop battery through AMPORA_POWER_SUPPLY_DIR; the sample loop
        // later changes its current_now.
        power.addLaptop();
        environment = {QStringLiteral("DISPLAY=") + display.display(),
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address(),
            QStringLiteral("XDG_CONFIG_HOME=") + config,
            QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + power.root(), QStringLiteral("QT_QPA_PLATFORM=xcb"),
            QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
        // The menu watcher and the accessible tree rely on pyatspi, and
        // QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes Ampora expose its widgets to them.
        AMPORA_SKIP_WITHOUT_TOOL(TestTools::pythonModule(QStringLiteral("pyatspi")), "python3-pyatspi");
        // Before Ampora, whose menus it follows.
        menus = std::make_unique<MenuWatcher>(environment);
        ASSERT_TRUE(menus->isRunning());
        windowManager = std::make_unique<SessionProcess>(
            QStringLiteral("openbox"), QStringList {QStringLiteral("--sm-disable")}, environment);
        // A tray mapped before the window manager manages the screen may stay unmapped.
        ASSERT_TRUE(pollUntil([&] { return windowManagerManages(display.display()); }, kTimeoutMs));
        tray = std::make_unique<SessionProcess>(QStringLiteral("trayer"),
            QStringList {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                QStringLiteral("--width"), QStringLiteral("96"), QStringLiteral("--height"),
                QString::number(kPanelHeight), QStringLiteral("--SetDockType"), QStringLiteral("true"),
                QStringLiteral("--transparent"), QStringLiteral("false"), QStringLiteral("--tint"),
                QStringLiteral("0x3c3c3c")},
            environment);
        ASSERT_TRUE(pollUntil(
            [&] { return hasMappedWindow(display.display(), tray->process().processId()); }, kTimeoutMs))
            << "the tray never showed";
        // Started last, once the display, bus, window manager and tray are all up, so its icon has
        // a tray to dock into.
        app = std::make_unique<SessionProcess>(
            qEnvironmentVariable("AMPORA_APP"), QStringList {}, environment);
    }

    // Runs xdotool on the private display and returns its standard output. It waits at most 10 s
    // and returns whatever output arrived by then.
    QString xdotool(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.display());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("xdotool"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // The app's mapped windows: the tray icon, and the main window once it shows.
    QList<QRect> mappedWindows() const
    {
        // Each visible window id of the app's process is turned into a rectangle by parsing
        // getwindowgeometry's KEY=value lines. A key that is missing reads as 0.
        QList<QRect> windows;
        const QStringList ids
            = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(app->process().processId())})
                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            QMap<QString, int> values;
            for (const QString &line :
                xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                values.insert(
                    line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
            windows << QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
        }
        return windows;
    }
    // Windows wider than 64 pixels count as the main window and narrower ones as the tray icon. An
    // invalid rectangle means no such window is mapped.
    QRect window(bool main) const
    {
        for (const QRect &w : mappedWindows())
            if ((w.width() > 64) == main)
                return w;
        return {};
    }

    QImage grab() const { return QImage::fromData(display.screenshot(), "PNG"); }
    // Waits until the area holds still, and answers it.
    QImage settled(const QRect &area) const
    {
        return waitForStill(display, area, 400, kTimeoutMs).copy(area);
    }
    void setScheme(uint scheme) { settings->setScheme(scheme); }
    void click(const QPoint &at) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QStringLiteral("1")});
    }
    void keys(const QStringList &names) const
    {
        xdotool(
            QStringList {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} + names);
    }
    // The window with its arrow and the icon above it, as the user sees it.
    void keep(const QRect &main, const QString &name) const
    {
        const QString folder = qEnvironmentVariable("AMPORA_DOCS_DIR");
        if (folder.isEmpty())
            return;
        // The crop reaches 12 pixels past each side of the window and from the top of the screen,
        // where the icon sits, down to 12 pixels below the window. It is clipped to the screen so
        // that a window near an edge still saves.
        const QRect area = QRect(main.left() - 12, 0, main.width() + 24, main.bottom() + 13)
                               .intersected(QRect(QPoint(0, 0), grab().size()));
        EXPECT_TRUE(grab().copy(area).save(QDir(folder).absoluteFilePath(name))) << name.toStdString();
    }

    // A laptop's screen.
    PrivateDisplay display {QSize(1280, 800)};
    PrivateBus bus;
    std::unique_ptr<FakeSettingsPortal> settings;
    FakePowerSupply power;
    QStringList environment;
    std::unique_ptr<MenuWatcher> menus;
    std::unique_ptr<SessionProcess> windowManager;
    std::unique_ptr<SessionProcess> tray;
    std::unique_ptr<SessionProcess> app;
};

} // namespace

TEST_F(TipsPageDesktopTest, TipsFromTheKeyboardAndBackFollowingTheSchemeLive)
{
    QRect icon;
    ASSERT_TRUE(pollUntil([&] { return (icon = window(false)).isValid(); }, kTimeoutMs))
        << "no icon in the tray";
    // Both keys written to Ampora.conf in SetUp are meant to keep the window hidden until the icon
    // is clicked.
    ASSERT_FALSE(window(true).isValid()) << "the window was to start hidden";

    click(icon.center());
    QRect main;
    ASSERT_TRUE(pollUntil([&] { return (main = window(true)).isValid(); }, kTimeoutMs));
    // Docked: under the icon.
    EXPECT_GT(main.top(), icon.bottom());
    EXPECT_TRUE(main.left() <= icon.center().x() && icon.center().x() <= main.right());
    // Parks the pointer 200 pixels left of the window so that no hover highlight gets into the
    // pictures compared below.
    xdotool({QStringLiteral("mousemove"), QString::number(main.left() - 200), QStringLiteral("400")});

    // Points of the window's own background: beside the title, and in the
    // margin below the modules.
    const QPoint toolbarBackground(main.left() + 90, main.top() + 26);
    // A 33-pixel band across the top of the window, used to tell the modules page from the tips
    // page.
    const QRect toolbar(main.left() + 10, main.top() + 10, main.width() - 20, 33);
    struct Scheme
    {
        const char *name;
        uint portalValue;
        bool dark;
    };
    // The toolbar's settings button, found as assistive technology finds it.
    const std::optional<AccessibleObject> settingsButton
        = AccessibleTree(environment)
              .waitFor(QStringLiteral("Settings"), QStringLiteral("push button"), kTimeoutMs);
    // On failure, the dump of the accessible tree shows what was exposed instead.
    ASSERT_TRUE(settingsButton.has_value()) << AccessibleTree(environment).dump().toStdString();
    // Light comes first and uses the value the portal already holds; dark then needs a live
    // change.
    const Scheme schemes[] = {{"light", 2, false}, {"dark", 1, true}};
    for (const Scheme &scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        setScheme(scheme.portalValue);
        ASSERT_TRUE(pollUntil(
            [&] {
                const double l = luminance(grab().pixel(toolbarBackground));
                // Between the two thresholds the background is treated as neither light nor dark,
                // and polling continues.
                return scheme.dark ? l < 0.1 : l > 0.6;
            },
            kTimeoutMs))
            << "the window did not turn " << scheme.name;
        // For the pictures, a few live samples in the graph: each one moves it.
        for (int sample = 0; sample < (qEnvironmentVariableIsEmpty("AMPORA_DOCS_DIR") ? 0 : 12); ++sample) {
            const QImage shown = grab().copy(main);
            power.setAttribute(QStringLiteral("BAT0"), QStringLiteral("current_now"),
                QString::number(1100000 + (sample * 7 % 9) * 60000));
            ASSERT_TRUE(pollUntil([&] { return grab().copy(main) != shown; }, kTimeoutMs));
        }
        // The modules page's toolbar once it has stopped changing, kept as the reference for the
        // return from the tips.
        const QImage modulesToolbar = settled(toolbar);
        keep(main, QStringLiteral("main-window-details-%1.png").arg(QLatin1String(scheme.name)));

        // The settings button, then "Tips" in its menu.
        const QImage beforeMenu = grab();
        click(settingsButton->rect.center());
        // The menu is detected by comparing the screen with this picture taken before the click.
        ASSERT_FALSE(menus->waitForMenu(display, beforeMenu, kTimeoutMs).isEmpty()) << "no settings menu";
        AccessibleObject tips;
        ASSERT_TRUE(menus->findItem(QStringLiteral("Tips"), &tips));
        click(tips.rect.center());
        // The pointer is parked again because the click left it over the menu item, where it could
        // light up the tips' toolbar.
        xdotool({QStringLiteral("mousemove"), QString::number(main.left() - 200), QStringLiteral("400")});
        ASSERT_TRUE(
            pollUntil([&] { return changedShare(grab().copy(toolbar), modulesToolbar) > 0.01; }, kTimeoutMs))
            << "the tips' toolbar did not show";
        const QImage tipsToolbar = settled(toolbar);
        EXPECT_EQ(window(true), main); // same place, same size
        // The tips page must use the same scheme as the modules page had.
        const double background = luminance(grab().pixel(toolbarBackground));
        EXPECT_TRUE(scheme.dark ? background < 0.1 : background > 0.6) << background;
        keep(main, QStringLiteral("main-window-tips-%1.png").arg(QLatin1String(scheme.name)));

        keys({QStringLiteral("Escape")});
        ASSERT_TRUE(
            pollUntil([&] { return changedShare(settled(toolbar), modulesToolbar) == 0; }, kTimeoutMs))
            << "Esc did not lead back to the modules";
        // Shows that the tips toolbar really differed, so the exact match above is not a toolbar
        // that never changed.
        EXPECT_GT(changedShare(modulesToolbar, tipsToolbar), 0.01);
        EXPECT_EQ(window(true), main) << "Esc on the tips must not hide the window";
    }
    // On the modules Esc hides the docked window.
    keys({QStringLiteral("Escape")});
    // With no main-sized window mapped, window(true) returns an invalid rectangle.
    EXPECT_TRUE(pollUntil([&] { return !window(true).isValid(); }, kTimeoutMs));
}
