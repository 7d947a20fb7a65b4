#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "PanelSession.h"
#include "TestTools.h"

#include <QDir>
#include <QImage>
#include <QSettings>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

#include "PollUntil.h"

// The real Ampora program's main window on the panels Debian ships, as a
// user meets it: the panel icon opens it right under (or above) itself and
// closes it again, the panel menu undocks it, its place outlives a restart,
// a second start brings it up, and a battery that comes late fills it.
namespace {
const QSize kScreen(1024, 768);
constexpr int kWindowWidth = 340;

QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

// Set by each test for its session.
QString settingsFolder;

QString settingsPath()
{
    return settingsFolder + QStringLiteral("/Ampora/Ampora.conf");
}

// Not a first start (no welcome window in front); shown or hidden at launch.
void writeSettings(bool hideAtStartup)
{
    QFile::remove(settingsPath());
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("WelcomeWindowShown"), true);
    settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), hideAtStartup);
}

QVariant savedSetting(const QString &key)
{
    return QSettings(settingsPath(), QSettings::IniFormat).value(key);
}

// Ampora in the session, with the windows it maps.
class Ampora
{
public:
    Ampora(const PanelSession &session, const QString &powerSupply)
        : m_session(session)
        , m_environment(session.environment() << QStringLiteral("AMPORA_POWER_SUPPLY_DIR=") + powerSupply)
    {
        start();
    }
    ~Ampora() { stop(); }

    void start() { m_process = std::make_unique<SessionProcess>(appPath(), QStringList {}, m_environment); }
    bool stop()
    {
        if (!m_process)
            return true;
        m_process->process().terminate();
        const bool stopped = m_process->waitForFinished(10000);
        m_process.reset();
        return stopped;
    }
    // Another start of the program in the same session; it hands over to
    // the running one and ends.
    bool startAgain()
    {
        SessionProcess second(appPath(), {}, m_environment);
        return second.waitForFinished(20000) && second.process().exitCode() == 0;
    }

    // The main window's frame while it is mapped.
    std::optional<QRect> window() const
    {
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(m_process->process().processId())});
        for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect frame = geometry(id);
            if (frame.width() == kWindowWidth)
                return frame;
        }
        return std::nullopt;
    }
    bool isWindowShown() const { return window().has_value(); }
    // The main window has the focus, as assistive technology reads it.
    bool isWindowActive(const PanelSession &session) const
    {
        for (const AccessibleObject &window : session.accessibleObjects({}, QStringLiteral("frame")))
            if (window.rect.width() == kWindowWidth && window.has(QStringLiteral("active")))
                return true;
        return false;
    }
    bool moveWindow(const QPoint &to) const
    {
        const std::optional<QRect> frame = window();
        if (!frame)
            return false;
        const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
            QStringLiteral("--pid"), QString::number(m_process->process().processId())});
        for (const QString &id : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (geometry(id) == *frame)
                xdotool({QStringLiteral("windowmove"), id, QString::number(to.x()), QString::number(to.y())});
        return true;
    }

    void click(const QPoint &at, int button) const
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
            QStringLiteral("click"), QString::number(button)});
    }
    void keys(const QStringList &names) const { xdotool(QStringList {QStringLiteral("key")} << names); }

private:
    QString xdotool(const QStringList &arguments) const { return m_session.xdotool(arguments); }
    QRect geometry(const QString &id) const { return m_session.windowGeometry(id); }

    const PanelSession &m_session;
    QStringList m_environment;
    std::unique_ptr<SessionProcess> m_process;
};

// Where two pictures differ inside `area`, or a null rectangle.
QRect difference(const QImage &a, const QImage &b, const QRect &area)
{
    return differenceIn(a, b, area);
}

// The tip of the window's arrow: the middle of what the window changed on
// its row nearest the panel. The window is drawn in the shape of its body
// (no compositor runs), so around the arrow the desktop shows through.
std::optional<QPoint> arrowTip(const QImage &without, const QImage &with, const QRect &window, PanelEdge edge)
{
    for (int i = 0; i < window.height(); ++i) {
        const int y = edge == PanelEdge::Top ? window.top() + i : window.bottom() - i;
        int first = -1;
        int last = -1;
        for (int x = window.left(); x <= window.right(); ++x) {
            if (without.pixel(x, y) != with.pixel(x, y)) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0)
            return QPoint((first + last) / 2, y);
    }
    return std::nullopt;
}

struct DockCase
{
    const char *name;
    PanelHost host;
    PanelEdge edge;
};

class MainWindowEndToEnd : public ::testing::TestWithParam<DockCase>
{
protected:
    void SetUp() override
    {
        const DockCase &c = GetParam();
        const QString panel
            = c.host == PanelHost::TrayerLight ? QStringLiteral("trayer") : QStringLiteral("xfce4-panel");
        for (const QString &tool :
            {panel, QStringLiteral("openbox"), QStringLiteral("Xvfb"), QStringLiteral("xdotool")}) {
            AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(tool), tool.toStdString());
        }
        AMPORA_SKIP_WITHOUT_TOOL(TestTools::pythonModule(QStringLiteral("pyatspi")), "python3-pyatspi");
        ASSERT_TRUE(QFileInfo(appPath()).isExecutable());
        session = std::make_unique<PanelSession>(c.host, c.edge, kScreen, true);
        ASSERT_TRUE(session->panelIsMapped()) << c.name << ": " << session->panelReport().toStdString();
        settingsFolder = session->configHome();
        // The panel drawn and still, before Ampora starts.
        empty = session->waitForPanel();
        ASSERT_FALSE(empty.isNull()) << c.name << ": the panel never showed; "
                                     << session->panelReport().toStdString();
    }

    // Waits for the panel to show Ampora's icon and hold still; its frame.
    QRect waitForIcon() { return session->waitForIcon(empty); }

    // The window is docked at the icon: its edge meets the panel and its
    // arrow points at the icon's middle.
    void expectDockedAt(const Ampora &app, const QRect &icon, const char *when)
    {
        const DockCase &c = GetParam();
        // Mapped, placed and drawn at the panel's side (the rest of the
        // window may change: its power graph moves every second).
        std::optional<QRect> frame;
        QImage shot;
        const bool settled = pollUntil(
            [&] {
                frame = app.window();
                if (!frame)
                    return false;
                const QRect band = c.edge == PanelEdge::Top
                    ? QRect(frame->topLeft(), QSize(frame->width(), 30))
                    : QRect(frame->left(), frame->bottom() - 29, frame->width(), 30);
                shot = session->waitForStill(band, 300);
                return !shot.isNull() && app.window() == frame && !difference(empty, shot, band).isNull();
            },
            PanelSession::patienceMs);
        ASSERT_TRUE(settled) << c.name << when;
        const QRect panel = session->panelArea();
        if (c.edge == PanelEdge::Top)
            EXPECT_NEAR(frame->top(), panel.bottom() + 1, 1)
                << c.name << when << ": the window is " << frame->top() - panel.bottom() - 1
                << " px below the panel's edge, not docked at it";
        else
            EXPECT_NEAR(frame->bottom(), panel.top() - 1, 1)
                << c.name << when << ": the window is " << panel.top() - 1 - frame->bottom()
                << " px above the panel's edge, not docked at it";
        const std::optional<QPoint> tip = arrowTip(empty, shot, *frame, c.edge);
        ASSERT_TRUE(tip.has_value()) << c.name << when;
        EXPECT_LE(std::abs(tip->x() - icon.center().x()), 3)
            << c.name << when << ": tip at " << tip->x() << ", icon at " << icon.left() << "+"
            << icon.width();
        shot.save(
            QDir::current().filePath(QStringLiteral("MainWindowEndToEnd-%1.png").arg(QLatin1String(c.name))));
    }

    std::unique_ptr<PanelSession> session;
    QImage empty;
};
} // namespace

TEST_P(MainWindowEndToEnd, TheIconOpensAndClosesTheWindowDockedAtIt)
{
    const DockCase &c = GetParam();
    FakePowerSupply power;
    power.addLaptop(); // 57 %
    writeSettings(true);
    Ampora app(*session, power.root());
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << c.name << ": no icon on the panel";

    app.click(icon.center(), 1);
    expectDockedAt(app, icon, " after a click");
    app.click(icon.center(), 1);
    ASSERT_EVENTUALLY_TRUE(!app.isWindowShown(), 20000) << c.name;

    // A second start brings the running one's window up.
    ASSERT_TRUE(app.startAgain()) << c.name;
    expectDockedAt(app, icon, " after a second start");
}

INSTANTIATE_TEST_SUITE_P(Panels, MainWindowEndToEnd,
    ::testing::Values(DockCase {"trayer-top", PanelHost::TrayerLight, PanelEdge::Top},
        DockCase {"trayer-bottom", PanelHost::TrayerLight, PanelEdge::Bottom},
        DockCase {"xfce-top", PanelHost::XfceLight, PanelEdge::Top},
        DockCase {"xfce-bottom", PanelHost::XfceLight, PanelEdge::Bottom}),
    [](const ::testing::TestParamInfo<DockCase> &param) {
        QString name = QString::fromLatin1(param.param.name);
        name.remove(QLatin1Char('-'));
        return name.toStdString();
    });

namespace {
class MainWindowMenuEndToEnd : public MainWindowEndToEnd
{
};
} // namespace

TEST_P(MainWindowMenuEndToEnd, ThePanelMenuUndocksTheWindowAndItsPlaceOutlivesARestart)
{
    const DockCase &c = GetParam();
    FakePowerSupply power;
    power.addLaptop();
    writeSettings(true);
    Ampora app(*session, power.root());
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << c.name << ": no icon on the panel";

    // Ampora's own menu: the panel draws it from the exported one, or the
    // tray leaves it to Ampora.
    ASSERT_TRUE(session->openPanelMenu(icon)) << c.name;
    ASSERT_TRUE(session->chooseMenuItem(QStringLiteral("Undock Window"))) << c.name;
    ASSERT_EVENTUALLY_TRUE(
        savedSetting(QStringLiteral("IsDocked")).toString() == QLatin1String("false"), 20000);

    if (!app.isWindowShown())
        app.click(icon.center(), 1);
    ASSERT_EVENTUALLY_TRUE(app.isWindowShown(), 20000);
    const QPoint place(120, 150);
    ASSERT_TRUE(app.moveWindow(place));
    ASSERT_EVENTUALLY_TRUE(
        savedSetting(QStringLiteral("UndockedFrame")).toString() == QLatin1String("120,150"), 20000);

    ASSERT_TRUE(app.stop());
    QSettings(settingsPath(), QSettings::IniFormat)
        .setValue(QStringLiteral("kUserDefaultsHideAtStartup"), false);
    app.start();
    std::optional<QRect> frame;
    ASSERT_EVENTUALLY_TRUE((frame = app.window()).has_value(), 20000);
    EXPECT_EQ(frame->topLeft(), place) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Panels, MainWindowMenuEndToEnd,
    ::testing::Values(DockCase {"trayer", PanelHost::TrayerLight, PanelEdge::Top},
        DockCase {"xfce", PanelHost::XfceLight, PanelEdge::Top}),
    [](const ::testing::TestParamInfo<DockCase> &param) { return std::string(param.param.name); });

namespace {
class MainWindowLaunchEndToEnd : public MainWindowEndToEnd
{
};
} // namespace

// Shown at launch, before the tray has placed the icon, and with no battery
// yet: the window waits for the icon and opens at it with the notice; the
// battery coming later fills it with the modules and the icon follows.
TEST_P(MainWindowLaunchEndToEnd, OpensAtTheIconAndFillsWhenABatteryComes)
{
    const DockCase &c = GetParam();
    FakePowerSupply power;
    writeSettings(false);
    Ampora app(*session, power.root());
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << c.name << ": no icon on the panel";
    expectDockedAt(app, icon, " at launch without a battery");
    const QRect noBattery = app.window().value_or(QRect());
    const QImage panelWithoutBattery = session->panel();

    power.addLaptop();
    ASSERT_EVENTUALLY_TRUE(app.window().value_or(QRect()).height() > noBattery.height() + 200, 30000);
    expectDockedAt(app, icon, " once the battery came");
    EXPECT_NE(session->panel(), panelWithoutBattery) << "the icon shows the charge";
}

// The tray moves after it took the icon in, as a tray does when it lays
// itself out again: the icon's own window keeps its place inside the tray
// and hears nothing of it, yet the docked window follows the icon.
TEST_P(MainWindowLaunchEndToEnd, FollowsTheIconWhenTheTrayMoves)
{
    const DockCase &c = GetParam();
    FakePowerSupply power;
    power.addLaptop();
    writeSettings(false);
    Ampora app(*session, power.root());
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << c.name << ": no icon on the panel";
    expectDockedAt(app, icon, " at launch");

    const QStringList trays = session->panelWindows();
    ASSERT_EQ(trays.size(), 1) << c.name << ": " << trays.join(QLatin1Char(' ')).toStdString();
    const QRect tray = session->windowGeometry(trays.first());
    const QPoint to(tray.left() - 200, tray.top());
    session->xdotool(
        {QStringLiteral("windowmove"), trays.first(), QString::number(to.x()), QString::number(to.y())});
    ASSERT_EVENTUALLY_TRUE(session->windowGeometry(trays.first()).topLeft() == to, 20000) << c.name;
    expectDockedAt(app, icon.translated(to - tray.topLeft()), " after the tray moved");
}

INSTANTIATE_TEST_SUITE_P(Panels, MainWindowLaunchEndToEnd,
    ::testing::Values(DockCase {"trayer", PanelHost::TrayerLight, PanelEdge::Top}),
    [](const ::testing::TestParamInfo<DockCase> &param) { return std::string(param.param.name); });

namespace {
class MainWindowFocusEndToEnd : public MainWindowEndToEnd
{
};
} // namespace

// Another window taking the focus hides the docked window, unless it is
// kept above other windows (the pin in its toolbar).
TEST_P(MainWindowFocusEndToEnd, AnotherWindowHidesItUnlessItIsKeptAbove)
{
    const DockCase &c = GetParam();
    AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QStringLiteral("xmessage")), "xmessage");
    FakePowerSupply power;
    power.addLaptop();
    writeSettings(true);
    Ampora app(*session, power.root());
    const QRect icon = waitForIcon();
    ASSERT_TRUE(icon.isValid()) << c.name << ": no icon on the panel";
    const QRect otherArea(40, 300, 200, 60);
    SessionProcess other(QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("+%1+%2").arg(otherArea.x()).arg(otherArea.y()),
            QStringLiteral("Another window")},
        session->environment());
    ASSERT_EVENTUALLY_TRUE(!difference(empty, session->grab(), otherArea).isNull(), 20000);
    const QPoint otherWindow = otherArea.topLeft() + QPoint(20, 10);

    app.click(icon.center(), 1);
    expectDockedAt(app, icon, " after a click");
    app.click(otherWindow, 1);
    ASSERT_EVENTUALLY_TRUE(!app.isWindowShown(), PanelSession::patienceMs) << c.name;
    // A click on the icon within 300 ms of the window hiding itself counts
    // as the same gesture (the click that took the focus away may be the
    // icon's); this one is a new one.
    const QDeadlineTimer newGesture(2 * 300);
    ASSERT_TRUE(pollUntil([&] { return newGesture.hasExpired(); }, PanelSession::patienceMs));

    app.click(icon.center(), 1);
    expectDockedAt(app, icon, " after another click");
    ASSERT_TRUE(session->clickAccessible(QStringLiteral("Keep Above Other Windows")));
    ASSERT_EVENTUALLY_TRUE(
        savedSetting(QStringLiteral("ShouldKeepAbove")).toString() == QLatin1String("true"),
        PanelSession::patienceMs);
    app.click(otherWindow, 1);
    // The other window has the focus, and Ampora has seen its own window
    // lose it (its accessible window is no longer active), then answered
    // once more: whatever it does on the loss is done.
    const QString otherId = session->xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
        QStringLiteral("--name"), QStringLiteral("^xmessage$")});
    ASSERT_EVENTUALLY_TRUE(
        session->xdotool({QStringLiteral("getactivewindow")}) == otherId, PanelSession::patienceMs);
    ASSERT_EVENTUALLY_TRUE(!app.isWindowActive(*session), PanelSession::patienceMs);
    // Once more through Ampora's event loop: whatever it does on the loss is done.
    session->accessibleObjects(QStringLiteral("Keep Above Other Windows"));
    EXPECT_TRUE(app.isWindowShown()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Panels, MainWindowFocusEndToEnd,
    ::testing::Values(DockCase {"trayer", PanelHost::TrayerLight, PanelEdge::Top}),
    [](const ::testing::TestParamInfo<DockCase> &param) { return std::string(param.param.name); });
