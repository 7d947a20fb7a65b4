#include "AccessibleTree.h"
#include "MWPreferences.h"
#include "MWPreferencesWindowController.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <utility>

// Each pane as a screen reader hears it: every text it shows is in the
// accessible tree and every control is named by the caption it shows.
TEST(PreferencesAccessibility, EveryPaneIsHeardAsItIsShown)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("a11y")) + QStringLiteral("/Ampora.conf");
    MWPreferences preferences(path);
    auto controller = MWWindowController::controller<MWPreferencesWindowController>(&preferences);
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    const std::pair<const char *, void (MWPreferencesWindowController::*)()> panes[] = {
        {"General", &MWPreferencesWindowController::openGeneral},
        {"Notifications", &MWPreferencesWindowController::openNotifications},
        {"About", &MWPreferencesWindowController::openAbout},
    };
    for (const auto &[pane, open] : panes) {
        SCOPED_TRACE(pane);
        (controller.get()->*open)();
        EXPECT_EQ(controller->selectedItemIdentifier(), QLatin1String(pane));
        ASSERT_TRUE(pollUntil([&] { return !controller->isFading(); }, 3000));
        QWidget *window = controller->window();
        EXPECT_FALSE(AccessibleTree::shownTexts(window).isEmpty());
        EXPECT_EQ(AccessibleTree::unheardTexts(window).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(AccessibleTree::misnamedControls(window).join(QLatin1Char('\n')).toStdString(), "");
    }
}
