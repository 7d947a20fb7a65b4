#include "APTipsViewController.h"
#include "MWCConfig.h"
#include "MWCWelcomeWindowController.h"
#include "PLPanelHost.h"

#include <QLabel>
#include <QTextBrowser>
#include <gtest/gtest.h>

// GNOME Shell's AppIndicator extension opens the menu on a click and shows
// the window on a double click; the welcome and the tips say how the panel
// at hand works.
TEST(ClickWording, WelcomeAndTipsSayHowThePanelShowsTheWindow)
{
    const QByteArray saved = qgetenv("XDG_CURRENT_DESKTOP");
    struct Case
    {
        const char *desktop;
        bool doubleClick;
    };
    for (const Case c : {Case {"GNOME", true}, Case {"ubuntu:GNOME", true}, Case {"XFCE", false},
             Case {"KDE", false}, Case {"", false}}) {
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        // Without a watcher on the bus the desktop's name decides.
        ASSERT_EQ(PLPanelHost::activatesOnDoubleClick(), c.doubleClick) << c.desktop;

        MWCConfig config;
        auto welcome = MWWindowController::controller<MWCWelcomeWindowController>(&config);
        welcome->window();
        const QString body = welcome->ui.bodyLabel->text();
        auto tips = MWViewController::controller<APTipsViewController>();
        tips->view();
        const QString tip = tips->text();
        if (c.doubleClick) {
            EXPECT_TRUE(body.contains(QStringLiteral("Double-click its icon"))) << c.desktop;
            EXPECT_TRUE(body.contains(QStringLiteral("Click the icon once for its menu"))) << c.desktop;
            EXPECT_TRUE(tip.contains(QStringLiteral("Double-click Ampora's icon"))) << c.desktop;
            EXPECT_FALSE(tip.contains(QStringLiteral("Right-click"))) << c.desktop;
        } else {
            EXPECT_TRUE(body.startsWith(QStringLiteral("Ampora lives in your panel. Click its icon")))
                << c.desktop;
            EXPECT_FALSE(body.contains(QStringLiteral("Double"))) << c.desktop;
            EXPECT_TRUE(tip.contains(QStringLiteral("Click Ampora's icon in the panel"))) << c.desktop;
        }
    }
    if (saved.isNull())
        qunsetenv("XDG_CURRENT_DESKTOP");
    else
        qputenv("XDG_CURRENT_DESKTOP", saved);
}
