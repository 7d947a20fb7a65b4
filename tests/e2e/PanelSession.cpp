#include "PanelSession.h"

#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QRect>

namespace {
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
    if (!m_display.isRunning() || !m_bus->isRunning())
        return;
    m_environment = {QStringLiteral("DISPLAY=") + m_display.display(),
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + m_bus->address(),
        QStringLiteral("XDG_CONFIG_HOME=") + m_config, QStringLiteral("XDG_CONFIG_DIRS=/etc/xdg:/usr/share"),
        // The test program itself draws offscreen; the session's programs do not.
        QStringLiteral("QT_QPA_PLATFORM=xcb")};
    m_windowManager = std::make_unique<SessionProcess>(
        QStringLiteral("openbox"), QStringList {QStringLiteral("--sm-disable")}, m_environment);
    // A panel that maps before the window manager runs may be left unmapped
    // when the manager takes the screen over on a loaded machine.
    pollUntil([this] { return windowManagerRuns(); }, 20000);
    startHost();
}

bool PanelSession::windowManagerRuns() const
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        {QStringLiteral("-display"), m_display.display(), QStringLiteral("-root"),
            QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput().contains("window id");
}

void PanelSession::restartPanel()
{
    m_panel.reset();
    startHost();
}

QString PanelSession::panelReport() const
{
    if (!m_panel)
        return QStringLiteral("no panel started");
    QProcess &panel = m_panel->process();
    return QStringLiteral("panel %1, exit code %2: %3")
        .arg(panel.state() == QProcess::Running ? QStringLiteral("running") : QStringLiteral("not running"))
        .arg(panel.exitCode())
        .arg(QString::fromUtf8(panel.readAllStandardError().right(2000)));
}

QRect PanelSession::panelArea() const
{
    const int y = m_edge == PanelEdge::Top ? 0 : m_screen.height() - panelHeight;
    return QRect(0, y, m_screen.width(), panelHeight);
}

void PanelSession::startHost()
{
    const bool top = m_edge == PanelEdge::Top;
    switch (m_host) {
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
}

QString PanelSession::xdotool(const QStringList &arguments) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QRect PanelSession::windowGeometry(const QString &id) const
{
    QRect frame;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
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
