#pragma once

#include "DesktopSession.h"

#include <QImage>
#include <QSize>
#include <QStringList>
#include <memory>

// A desktop session on its own display and bus as a user's login starts
// it: Xvfb, openbox, a private bus and one of the panels Debian ships, with
// the panel's own settings in a fresh config folder.
enum class PanelHost { TrayerLight, TrayerDark, XfceLight, XfceDark, LxqtLight, LxqtDark };
enum class PanelEdge { Top, Bottom };

class PanelSession
{
public:
    static constexpr int panelHeight = 26;

    // `awayFromTheCorner`: the tray ends some way before the screen's
    // right edge, as where a clock follows it, instead of in the corner.
    explicit PanelSession(PanelHost host, PanelEdge edge = PanelEdge::Top,
        const QSize &screen = QSize(640, 200), bool awayFromTheCorner = false);

    bool isRunning() const { return m_panel && m_panel->process().state() == QProcess::Running; }
    QString display() const { return m_display.display(); }
    QSize screenSize() const { return m_screen; }
    PanelEdge edge() const { return m_edge; }
    QStringList environment() const { return m_environment; }
    // The session's private bus.
    QString busAddress() const { return m_bus ? m_bus->address() : QString(); }
    const PrivateBus &bus() const { return *m_bus; }
    // XDG_CONFIG_HOME of the session's programs.
    QString configHome() const { return m_config; }
    QImage grab() const { return QImage::fromData(m_display.screenshot(), "PNG"); }
    // The panel's strip along its edge of the screen, and where it lies.
    QRect panelArea() const;
    QImage panel() const { return grab().copy(panelArea()); }
    // What the panel program said, and whether it still runs: for the
    // message of a failing test.
    QString panelReport() const;
    // xdotool on the session's display; what it printed, trimmed.
    QString xdotool(const QStringList &arguments) const;
    // A window's place and size as xdotool reports them.
    QRect windowGeometry(const QString &id) const;
    // Starts the panel program again (trayer, on a loaded machine, now and
    // then runs without ever drawing).
    void restartPanel();

private:
    void startHost();
    bool windowManagerRuns() const;

    PanelHost m_host;
    PanelEdge m_edge;
    QSize m_screen;
    bool m_awayFromTheCorner;
    PrivateDisplay m_display;
    QString m_config;
    std::unique_ptr<PrivateBus> m_bus;
    QStringList m_environment;
    std::unique_ptr<SessionProcess> m_windowManager;
    std::unique_ptr<SessionProcess> m_panel;
};
