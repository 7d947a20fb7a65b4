// The history module opening, raising and closing the history window.
#include "APChartWindowController.h"
#include "APHistoryModule.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QPointer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Names of the notifications the history module posts when its window opens and closes, and of the
// one that tells it the main window was shown.
const QString kDisableWindowClosing = QStringLiteral("Notification.disableWindowClosing");
const QString kEnableWindowClosing = QStringLiteral("Notification.enableWindowClosing");
const QString kWindowDidShow = QStringLiteral("APNotification.windowDidShow");

// A history module with no battery, built over its own preferences file and notification center,
// plus counters for the window-closing notifications it posts.
struct Module
{
    MWPreferences preferences {
        TestEnvironment::makeFolder(QStringLiteral("settings")) + QStringLiteral("/Ampora.conf")};
    MWNotificationCenter ownCenter;
    // Tests post through this pointer, so they reach the same center the module was given.
    MWNotificationCenter *center = &ownCenter;
    std::unique_ptr<APHistoryModule> module;
    int disabled = 0;
    int enabled = 0;
    // Context object for the two observers registered in the constructor.
    QObject observer;

    Module()
    {
        module
            = MWViewController::controller<APHistoryModule>(APModuleContext {nullptr, &preferences, center});
        // Building the view first makes ui ready before any test touches the button.
        module->view();
        // Each observer only counts, so tests can check how many times each notification was
        // posted.
        center->addObserver(kDisableWindowClosing, &observer, [this](const MWNotification &) { ++disabled; });
        center->addObserver(kEnableWindowClosing, &observer, [this](const MWNotification &) { ++enabled; });
    }
};

} // namespace

TEST(HistoryModule, OpensOneWindowAndForgetsItWhenClosed)
{
    Module m;
    EXPECT_TRUE(m.module->ui.viewButton->isVisibleTo(m.module->view()));
    m.module->ui.viewButton->click();
    APChartWindowController *first = m.module->chartWindowController();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->window()->isVisible());
    m.module->showMore();
    EXPECT_EQ(m.module->chartWindowController(), first) << "a second open brings the same window forward";
    // Each open posts the disable notification, even when the window already exists and is only
    // brought forward.
    EXPECT_EQ(m.disabled, 2);
    EXPECT_EQ(m.enabled, 0);

    QPointer<APChartWindowController> closed(first);
    first->window()->close();
    // Closing the window clears the module's pointer at once and posts the enable notification.
    EXPECT_EQ(m.module->chartWindowController(), nullptr);
    EXPECT_EQ(m.enabled, 1);
    // The controller is deleted later, not within its own close event, so it survives the close
    // and becomes null only once the event loop runs.
    EXPECT_FALSE(closed.isNull()) << "never deleted inside its own close event";
    ASSERT_EVENTUALLY_TRUE(closed.isNull(), 5000);

    m.module->showMore();
    EXPECT_NE(m.module->chartWindowController(), nullptr) << "opening again makes a new window";
    // The new window posts the disable notification again, making three in all.
    EXPECT_EQ(m.disabled, 3);
}

TEST(HistoryModule, KeepsTheWindowAboveWhileTheSettingSaysSo)
{
    Module m;
    // Called with no window open; it must return without touching anything.
    m.module->updateLevel(); // no window: nothing to do
    m.module->showMore();
    QWindow *window = m.module->chartWindowController()->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing the preference updates the open window's stay-on-top flag at once, with no further
    // call.
    m.preferences.setShouldKeepAbove(true);
    EXPECT_TRUE(window->flags().testFlag(Qt::WindowStaysOnTopHint));
    m.preferences.setShouldKeepAbove(false);
    EXPECT_FALSE(window->flags().testFlag(Qt::WindowStaysOnTopHint));

    // Opened while the setting is on: above from the start.
    m.module->chartWindowController()->window()->close();
    // The setting is turned on while no window is open, so the next window must take the flag when
    // it is created.
    m.preferences.setShouldKeepAbove(true);
    m.module->showMore();
    EXPECT_TRUE(m.module->chartWindowController()->window()->windowHandle()->flags().testFlag(
        Qt::WindowStaysOnTopHint));
}

TEST(HistoryModule, ComesForwardWhenTheMainWindowShows)
{
    Module m;
    m.module->showMore();
    QWidget *window = m.module->chartWindowController()->window();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    // The main window's show notification must restore a minimised history window and leave it
    // visible.
    m.center->postNotificationName(kWindowDidShow);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}
