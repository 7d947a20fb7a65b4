/*
 * Tests two rules for the panel that holds the status icon. The first is whether the host opens
 * the window on a double click: the watcher's owner decides when it is known, and only gnome-shell
 * counts. Otherwise the session name decides: GNOME in any case, and ubuntu:GNOME, count, while
 * Budgie and GNOME-Flashback sessions do not. The second is whether a click point lies on a panel,
 * given each screen's full geometry and its available area.
 */
#include "PLPanelHost.h"
#include "PLPanelStrip.h"

#include <gtest/gtest.h>

TEST(PanelHost, DoubleClickActivationIsGnomeShellsAlone)
{
    struct Case
    {
        const char *owner;
        const char *desktop;
        bool doubleClick;
    };
    const Case cases[] = {
        // The watcher's owner decides wherever it is known.
        {"gnome-shell", "", true},
        {"gnome-shell", "XFCE", true},
        {"kded5", "GNOME", false}, // Plasma's watcher under a GNOME-named session
        {"xfce4-panel", "XFCE", false},
        {"waybar", "sway", false},
        // Otherwise the desktop's name, first of its list.
        {"", "GNOME", true},
        {"", "ubuntu:GNOME", true},
        {"", "gnome", true},
        {"", "Budgie:GNOME", false},
        {"", "GNOME-Flashback:GNOME", false},
        {"", "KDE", false},
        {"", "", false},
    };
    // The owner is given first and the desktop name second; an empty owner stands for a watcher
    // whose owner is unknown.
    for (const Case &c : cases)
        EXPECT_EQ(
            PLPanelHost::activatesOnDoubleClick(QString::fromLatin1(c.owner), QString::fromLatin1(c.desktop)),
            c.doubleClick)
            << c.owner << " / " << c.desktop;
}

TEST(PanelStrip, ClickPointsOffEveryPanelAreUnknown)
{
    // The left screen gives up a 28 px top strip to its panel; the right screen's available area
    // equals its geometry, so it reserves nothing.
    const QRect left(0, 0, 1280, 800);
    const QRect right(1280, 0, 1920, 1080);
    // A top panel of 28 px on the left screen, nothing reserved on the right.
    const QList<PLPanelStrip::Screen> screens {{left, QRect(0, 28, 1280, 772)}, {right, right}};
    struct Case
    {
        const char *name;
        QPoint point;
        bool onPanel;
    };
    // Where a screen reserves a strip, only points inside that strip count. Where it reserves
    // nothing, points near any edge count: (1290, 540) is 10 px inside the right screen's left
    // edge, while (2200, 500) is far from every edge.
    const Case cases[] = {
        {"in the reserved top strip", {1262, 16}, true},
        {"just below the reserved strip", {1262, 40}, false},
        {"the middle of the screen", {640, 400}, false},
        {"near the bottom of a screen whose panels reserve elsewhere", {640, 790}, false},
        {"top edge of a screen without reserved strips (waybar, GNOME)", {2500, 14}, true},
        {"bottom edge of a screen without reserved strips", {2500, 1070}, true},
        {"side edge of a screen without reserved strips", {1290, 540}, true},
        {"deep inside a screen without reserved strips", {2200, 500}, false},
        {"off every screen", {-50, 10}, false},
        {"below every screen", {500, 5000}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PLPanelStrip::contains(c.point, screens), c.onPanel) << c.name;
}
