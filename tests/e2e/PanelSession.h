#pragma once

#include "DesktopSession.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// A desktop session on its own display and bus as a user's login starts
// it: Xvfb, openbox, a private bus and one of the panels Debian ships, with
// the panel's own settings in a fresh config folder.
enum class PanelHost { TrayerLight, TrayerDark, XfceLight, XfceDark, LxqtLight, LxqtDark };
enum class PanelEdge { Top, Bottom };

class PanelSession
{
public:
    static constexpr int panelHeight = 26;
    // How long a step may take before it counts as failed: far more than a
    // loaded machine needs, so that only a fault reaches it.
    static constexpr int patienceMs = 60000;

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
    // Starts the panel program again and waits for its window.
    void restartPanel();
    // The panel program's window is mapped.
    bool panelIsMapped() const;
    // The panel program's mapped windows (xdotool's ids).
    QStringList panelWindows() const;

    // The pointer and the keyboard, as a user works them (xdotool).
    void click(const QPoint &at, int button = 1) const;
    void keys(const QStringList &names) const;
    void movePointer(const QPoint &to) const;

    // Waits until nothing in `area` has changed for `quietMs`, and answers
    // the picture of the whole screen then (a null image after `timeoutMs`).
    QImage waitForStill(const QRect &area, int quietMs = 500, int timeoutMs = patienceMs) const;
    // The panel drawn (its strip differs from the bare desktop) and holding
    // still: the whole screen then. A failure leaves a screenshot.
    QImage waitForPanel(int timeoutMs = patienceMs) const;
    // The icon a program put on the panel since `empty` (the whole screen
    // before it started), once the panel holds still; a null rectangle
    // (with a screenshot saved) when none came.
    QRect waitForIcon(const QImage &empty, int timeoutMs = patienceMs) const;

    // The session's accessible tree (Ampora joins it: environment() sets
    // QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
    AccessibleTree accessibility() const { return AccessibleTree(m_environment); }
    QList<AccessibleObject> accessibleObjects(const QString &name, const QString &role = {}) const;
    std::optional<AccessibleObject> waitForAccessible(
        const QString &name, const QString &role = {}, int timeoutMs = patienceMs) const;
    ::testing::AssertionResult pressAccessible(const QString &name, const QString &role = {}) const;
    ::testing::AssertionResult focusAccessible(const QString &name, const QString &role = {}) const;
    // Clicks the middle of the object with the pointer.
    ::testing::AssertionResult clickAccessible(const QString &name, const QString &role = {}) const;
    QString accessibleTree() const;

    // Right-clicks the icon and returns once a menu is mapped and drawn
    // with its items; its area is menuArea().
    ::testing::AssertionResult openPanelMenu(const QRect &icon);
    QRect menuArea() const { return m_menuArea; }
    // Clicks the item of the open menu named `name`; the message of a
    // failure names the items the menu has.
    ::testing::AssertionResult chooseMenuItem(const QString &name);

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
    std::unique_ptr<MenuWatcher> m_menuWatcher;
    QRect m_menuArea;
};
