/*
 * Starts and drives a private desktop session for end-to-end tests. The constructor makes a config
 * folder, brings up a private bus, builds the environment every child program gets, then starts a
 * menu watcher and openbox. It waits for openbox to manage the display before startHost launches
 * the chosen panel, so restartPanel can rerun the panel with the same files. Input goes through
 * xdotool on the session's display. The waits poll screenshots or the accessible tree, and the
 * screenshot waits save a failure record when they run out. m_menuArea is filled by openPanelMenu
 * and cleared once a chosen item has closed the menu.
 */
#include "PanelSession.h"

#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>

namespace {
// Formats a rectangle for failure messages, e.g. QRect(10,0,22,26) gives "10,0 22x26".
std::string text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// The panel lists plugins 1 and 2, or 1 to 5 when awayFromTheCorner, so three unexpanded
// separators come after the tray and keep it off the right edge. `dark` fills the dark-mode
// property and `edge` picks the position code.
QByteArray xfcePanelSettings(bool dark, PanelEdge edge, bool awayFromTheCorner)
{
    // One panel across the screen: a separator that takes the room and the
    // tray, no clock, so that screenshots compare. Snapped to the top left
    // (6) or the bottom left (8) corner at full length.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value=")")
        + (dark ? "true" : "false") + R"("/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=)"
        + (edge == PanelEdge::Top ? "6" : "8") + R"(;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>)"
        + (awayFromTheCorner ? R"(
        <value type="int" value="3"/>
        <value type="int" value="4"/>
        <value type="int" value="5"/>)"
                             : "")
        + R"(
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="square-icons" type="bool" value="true"/>
    </property>
    <property name="plugin-3" type="string" value="separator">
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-4" type="string" value="separator">
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-5" type="string" value="separator">
      <property name="style" type="uint" value="0"/>
    </property>
  </property>
</channel>
)";
}
} // namespace

// If the display or the bus failed to start, this returns early with an empty environment and no
// window manager, menu watcher or panel, so isRunning() answers false.
PanelSession::PanelSession(PanelHost host, PanelEdge edge, const QSize &screen, bool awayFromTheCorner)
    : m_host(host)
    , m_edge(edge)
    , m_screen(screen)
    , m_awayFromTheCorner(awayFromTheCorner)
    , m_display(screen)
{
    // The bus hands its environment to the services it starts (xfconfd),
    // so the session's config folder is set before the bus starts.
    m_config = TestEnvironment::makeFolder(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", m_config.toUtf8());
    m_bus = std::make_unique<PrivateBus>();
    // Leaves the session half built; callers learn of it through isRunning() or panelIsMapped().
    if (!m_display.isRunning() || !m_bus->isRunning())
        return;
    m_environment = {QStringLiteral("DISPLAY=") + m_display.display(),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_bus->address(),
        QStringLiteral("XDG_CONFIG_HOME=") + m_config, QStringLiteral("XDG_CONFIG_DIRS=/etc/xdg:/usr/share"),
        // The test program itself draws offscreen; the session's programs do not.
        QStringLiteral("QT_QPA_PLATFORM=xcb"),
        // The tests read and press widgets as assistive technology does.
        QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
    // Before the programs whose menus it follows; it also tells the bus the
    // session's display.
    m_menuWatcher = std::make_unique<MenuWatcher>(m_environment);
    m_windowManager = std::make_unique<SessionProcess>(
        QStringLiteral("openbox"), QStringList {QStringLiteral("--sm-disable")}, m_environment);
    // A panel mapped before the window manager has taken the screen over can
    // stay unmapped for good; openbox names itself on the root window before
    // it manages the screen, and sets the work area only after.
    pollUntil([this] { return windowManagerRuns(); }, patienceMs);
    // The wait's result is not checked: the panel starts whether or not openbox took the screen in
    // time.
    startHost();
}

// Both must hold: the openbox process still runs and windowManagerManages reports the display as
// managed.
bool PanelSession::windowManagerRuns() const
{
    return m_windowManager && m_windowManager->process().state() == QProcess::Running
        && windowManagerManages(m_display.display());
}

void PanelSession::restartPanel()
{
    // Dropping the old panel's SessionProcess first means the wait inside startHost can only match
    // the new process's windows.
    m_panel.reset();
    startHost();
}

bool PanelSession::panelIsMapped() const
{
    // Windows are matched by the panel's process id; isRunning() guards the m_panel dereference,
    // so with no panel this answers false.
    return isRunning() && hasMappedWindow(m_display.display(), m_panel->process().processId());
}

QStringList PanelSession::panelWindows() const
{
    if (!isRunning())
        return {};
    // xdotool prints one window id per line; empty output gives an empty list because of
    // SkipEmptyParts.
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(m_panel->process().processId())})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void PanelSession::click(const QPoint &at, int button) const
{
    // Moves and clicks in one xdotool call; X button 1 is the left button and 3 the right, as
    // openPanelMenu uses.
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click"), QString::number(button)});
}

void PanelSession::keys(const QStringList &names) const
{
    // Each name is its own argument, so several keys are pressed in order, e.g. {"End", "Left"}.
    xdotool(QStringList {QStringLiteral("key")} << names);
}

void PanelSession::movePointer(const QPoint &to) const
{
    xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
}

QImage PanelSession::waitForStill(const QRect &area, int quietMs, int timeoutMs) const
{
    // The `::` selects the free function of the same name, so this member does not call itself.
    return ::waitForStill(m_display, area, quietMs, timeoutMs);
}

QImage PanelSession::waitForPanel(int timeoutMs) const
{
    const QRect strip = panelArea();
    // Drawn: along its middle the strip is not all the desktop's colour.
    const auto drawn = [&](const QImage &shot) {
        if (shot.isNull())
            return false;
        // The desktop colour is sampled at the screen's centre, outside the strip: on the default
        // 640x200 screen that is (319,99), while the strip covers rows 0–25 or 174–199.
        const QRgb desktop = shot.pixel(shot.rect().center());
        // Scans the strip's middle row, e.g. y = (0+25)/2 = 12 for a top strip or (174+199)/2 =
        // 186 for a bottom one on a 200-high screen.
        for (int x = strip.left(); x <= strip.right(); ++x)
            if (shot.pixel(x, strip.center().y()) != desktop)
                return true;
        return false;
    };
    QImage shot;
    const bool shown = pollUntil(
        [&] {
            // Waiting for stillness only makes sense once a plain grab already shows the panel
            // drawn and mapped.
            if (!panelIsMapped() || !drawn(grab()))
                return false;
            // waitForStill answers a null image on timeout; drawn() then answers false and the
            // poll goes on.
            shot = waitForStill(strip, 500, timeoutMs);
            return drawn(shot);
        },
        timeoutMs);
    if (!shown) {
        // Callers test the null image this returns with isNull().
        FailureRecord::save(QStringLiteral("no-panel"));
        return {};
    }
    return shot;
}

QRect PanelSession::waitForIcon(const QImage &empty, int timeoutMs) const
{
    const QRect strip = panelArea();
    QRect icon;
    const bool shown = pollUntil(
        [&] {
            // differenceIn answers a null rectangle when the two pictures agree inside the strip,
            // so nothing has come yet.
            if (differenceIn(empty, grab(), strip).isNull())
                return false;
            // The panel may show an empty slot before it has the icon, or
            // the icon before the text beside it: the picture that holds.
            const QImage still = waitForStill(strip, 500, timeoutMs);
            // Compared against the settled picture, so the rectangle covers whatever the program
            // finally drew, including any text beside the icon.
            icon = differenceIn(empty, still, strip);
            return !icon.isNull();
        },
        timeoutMs);
    if (!shown) {
        const QStringList files = FailureRecord::save(QStringLiteral("no-icon"));
        // ADD_FAILURE is non-fatal; the test goes on with a null rectangle, which callers check
        // with isValid().
        ADD_FAILURE() << "no icon came on the panel (" << panelReport().toStdString() << "); see "
                      << files.join(QStringLiteral(", ")).toStdString();
        return {};
    }
    return icon;
}

QList<AccessibleObject> PanelSession::accessibleObjects(const QString &name, const QString &role) const
{
    return accessibility().objects(name, role);
}

std::optional<AccessibleObject> PanelSession::waitForAccessible(
    const QString &name, const QString &role, int timeoutMs) const
{
    return accessibility().waitFor(name, role, timeoutMs);
}

::testing::AssertionResult PanelSession::pressAccessible(const QString &name, const QString &role) const
{
    return accessibility().press(name, role, patienceMs);
}

::testing::AssertionResult PanelSession::focusAccessible(const QString &name, const QString &role) const
{
    return accessibility().focus(name, role, patienceMs);
}

::testing::AssertionResult PanelSession::clickAccessible(const QString &name, const QString &role) const
{
    // Waits up to patienceMs, the default timeout.
    const std::optional<AccessibleObject> object = waitForAccessible(name, role);
    if (!object)
        return ::testing::AssertionFailure()
            << "nothing named \"" << name.toStdString() << "\" shows; shown:\n"
            << accessibleTree().toStdString();
    // Clicks with the left button at the centre of the screen rectangle that accessibility
    // reports.
    click(object->rect.center(), 1);
    return ::testing::AssertionSuccess();
}

QString PanelSession::accessibleTree() const
{
    return accessibility().dump();
}

::testing::AssertionResult PanelSession::openPanelMenu(const QRect &icon)
{
    // Cleared first so that a failed open leaves menuArea() empty, not the last menu's area.
    m_menuArea = {};
    // The picture before the click lets waitForMenu tell when the menu has been drawn.
    const QImage before = grab();
    click(icon.center(), 3);
    const QList<AccessibleObject> items = m_menuWatcher->waitForMenu(m_display, before, patienceMs);
    if (items.isEmpty()) {
        const QStringList files = FailureRecord::save(QStringLiteral("no-menu"));
        return ::testing::AssertionFailure()
            << "no menu came up on a right click at the icon (" << text(icon) << "); see "
            << files.join(QStringLiteral(", ")).toStdString() << "; shown:\n"
            << accessibleTree().toStdString();
    }
    // The area is the union of the item rectangles, e.g. (100,30,120,20) and (100,50,120,20) give
    // (100,30,120,40).
    for (const AccessibleObject &item : items)
        m_menuArea |= item.rect;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult PanelSession::chooseMenuItem(const QString &name)
{
    AccessibleObject item;
    // findItem's own failure message is passed back unchanged.
    if (::testing::AssertionResult found = m_menuWatcher->findItem(name, &item); !found)
        return found;
    click(item.rect.center(), 1);
    // The menu closes once the item is chosen.
    if (!pollUntil([&] { return m_menuWatcher->shownItems().isEmpty(); }, patienceMs))
        return ::testing::AssertionFailure()
            << "the menu stayed open after a click on \"" << name.toStdString() << "\"";
    // Cleared only after the watcher shows no items, so a menu that stayed open keeps its area.
    m_menuArea = {};
    return ::testing::AssertionSuccess();
}

QString PanelSession::panelReport() const
{
    if (!m_panel)
        return QStringLiteral("no panel started");
    QProcess &panel = m_panel->process();
    // Shows at most the last 2000 bytes of stderr; readAllStandardError empties QProcess's buffer,
    // so a later report shows only newer output.
    return QStringLiteral("panel %1, exit code %2: %3")
        .arg(panel.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("not running"))
        .arg(panel.exitCode())
        .arg(QString::fromUtf8(panel.readAllStandardError().right(2000)));
}

QRect PanelSession::panelArea() const
{
    // E.g. a 640x200 screen with the panel at the bottom gives y = 200 − 26 = 174 and
    // QRect(0,174,640,26).
    const int y = m_edge == PanelEdge::Top ? 0 : m_screen.height() - panelHeight;
    return QRect(0, y, m_screen.width(), panelHeight);
}

void PanelSession::startHost()
{
    const bool top = m_edge == PanelEdge::Top;
    switch (m_host) {
    // trayer is configured by arguments only: 64 pixels wide at the right, 48 pixels in from the
    // corner when m_awayFromTheCorner, and tinted by light or dark.
    case PanelHost::TrayerLight:
    case PanelHost::TrayerDark: {
        const bool dark = m_host == PanelHost::TrayerDark;
        m_panel = std::make_unique<SessionProcess>(QStringLiteral("trayer"),
            QStringList {QStringLiteral("--edge"), top ? QStringLiteral("top") : QStringLiteral("bottom"),
                QStringLiteral("--align"), QStringLiteral("right"), QStringLiteral("--margin"),
                QString::number(m_awayFromTheCorner ? 48 : 0), QStringLiteral("--widthtype"),
                QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("64"),
                QStringLiteral("--height"), QString::number(panelHeight), QStringLiteral("--SetDockType"),
                QStringLiteral("true"), QStringLiteral("--SetPartialStrut"), QStringLiteral("true"),
                QStringLiteral("--transparent"), dark ? QStringLiteral("true") : QStringLiteral("false"),
                QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                dark ? QStringLiteral("0x333333") : QStringLiteral("0xdddddd")},
            m_environment);
        break;
    }
    case PanelHost::XfceLight:
    case PanelHost::XfceDark: {
        // The file is written under m_config, the XDG_CONFIG_HOME of every session program, before
        // the panel is started.
        const QString folder = m_config + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml");
        QDir().mkpath(folder);
        TestEnvironment::writeFile(folder + QStringLiteral("/xfce4-panel.xml"),
            xfcePanelSettings(m_host == PanelHost::XfceDark, m_edge, m_awayFromTheCorner));
        m_panel
            = std::make_unique<SessionProcess>(QStringLiteral("xfce4-panel"), QStringList {}, m_environment);
        break;
    }
    case PanelHost::LxqtLight:
    case PanelHost::LxqtDark: {
        const QString folder = m_config + QStringLiteral("/lxqt");
        QDir().mkpath(folder);
        // lxqt.conf picks the theme and panel.conf describes one full-width panel with a spacer
        // and the status notifier.
        TestEnvironment::writeFile(folder + QStringLiteral("/lxqt.conf"),
            QByteArray("[General]\ntheme=") + (m_host == PanelHost::LxqtDark ? "dark" : "light") + "\n");
        TestEnvironment::writeFile(folder + QStringLiteral("/panel.conf"),
            QByteArray("[General]\n__userfile__=true\npanels=panel1\n\n"
                       "[panel1]\nplugins=spacer,statusnotifier\nposition=")
                + (top ? "Top" : "Bottom")
                + "\npanelSize=26\niconSize=22\n"
                  "lineCount=1\nwidth=100\nwidth-percent=true\nalignment=0\nhidable=false\n\n"
                  "[spacer]\ntype=spacer\n\n[statusnotifier]\ntype=statusnotifier\n");
        m_panel
            = std::make_unique<SessionProcess>(QStringLiteral("lxqt-panel"), QStringList {}, m_environment);
        break;
    }
    }
    // The result is ignored: the constructor and restartPanel return even if no window mapped, and
    // callers check panelIsMapped().
    pollUntil([this] { return panelIsMapped(); }, patienceMs);
}

QString PanelSession::xdotool(const QStringList &arguments) const
{
    // Runs on this session's display, not the test process's.
    return xdotoolOn(display(), arguments);
}

QRect PanelSession::windowGeometry(const QString &id) const
{
    QRect frame;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    // Parses the KEY=value lines of --shell output and ignores any other key. moveLeft and moveTop
    // keep the size, and setWidth and setHeight keep the top left, so order does not matter: X=10,
    // Y=20, WIDTH=300, HEIGHT=200 gives QRect(10,20,300,200).
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        // Takes the text after the first '='; toInt answers 0 when it is not a number.
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (line.startsWith(QLatin1String("X=")))
            frame.moveLeft(value);
        else if (line.startsWith(QLatin1String("Y=")))
            frame.moveTop(value);
        else if (line.startsWith(QLatin1String("WIDTH=")))
            frame.setWidth(value);
        else if (line.startsWith(QLatin1String("HEIGHT=")))
            frame.setHeight(value);
    }
    return frame;
}
