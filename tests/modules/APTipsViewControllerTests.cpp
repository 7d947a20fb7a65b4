#include "APTipsViewController.h"

#include <QPalette>
#include <QTextBrowser>
#include <gtest/gtest.h>

TEST(APTipsViewController, ShowsTheTipsInTheWindowsOwnColours)
{
    auto tips = MWViewController::controller<APTipsViewController>();
    QWidget window;
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    tips->view()->setParent(&window);

    EXPECT_TRUE(tips->text().contains(QStringLiteral("ampora --status"))) << "the page carries its tips";
    EXPECT_EQ(tips->ui.textView->document()->documentMargin(), 5);

    // Light, then a switch to dark while it is shown: the text follows the
    // window's text colour and lies on the window's own background.
    window.setPalette(QPalette(Qt::white));
    window.show();
    const QColor lightText = tips->ui.textView->palette().color(QPalette::Text);
    EXPECT_EQ(lightText, window.palette().color(QPalette::WindowText));
    window.setPalette(dark);
    EXPECT_EQ(tips->ui.textView->palette().color(QPalette::Text), QColor(0xee, 0xee, 0xee));
    EXPECT_EQ(tips->ui.textView->palette().color(QPalette::Base).alpha(), 0);
    EXPECT_FALSE(tips->ui.textView->viewport()->autoFillBackground());
}

// The tips are there to read before any window asked for the page.
TEST(APTipsViewController, GivesItsTextBeforeThePageWasShown)
{
    auto tips = MWViewController::controller<APTipsViewController>();
    ASSERT_FALSE(tips->isViewLoaded());
    EXPECT_TRUE(tips->text().contains(QStringLiteral("ampora --status")));
    EXPECT_TRUE(tips->isViewLoaded());
}
