#include "APAppDelegate.h"
#include "APBattery.h"
#include "APChartModule.h"
#include "APChartWindowController.h"
#include "APDetailsModule.h"
#include "APHistoryModule.h"
#include "APMainWindowController.h"
#include "APModuleListViewController.h"
#include "APPowerUsageSampler.h"
#include "APTipsViewController.h"
#include "FakePowerSupply.h"
#include "MWButton.h"
#include "MWCConfig.h"
#include "MWCWelcomeWindowController.h"
#include "MWCore.h"
#include "MWPreferences.h"
#include "PLClock.h"
#include "PLStatusItemHost.h"
#include "PLSysfsPowerSources.h"
#include "PLWorkspace.h"
#include "STTransparentPanel.h"
#include "TestEnvironment.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "PollUntil.h"

namespace {
// A status item host that claims to show labels, drops any content and menu it is given, and
// reports an empty geometry, so the app can launch without a real panel.
class QuietHost : public PLStatusItemHost
{
public:
    bool showsLabels() const override { return true; }
    void setContent(const PLStatusItemContent &) override { }
    void setMenu(QMenu *) override { }
    QRect geometry() const override { return {}; }
};

// Takes the web pages the app hands to the desktop.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Registered by name with QDesktopServices::setUrlHandler, so it must stay a slot taking a
    // const QUrl reference.
    void open(const QUrl &url) { opened.append(url); }
};

// Counts what the widgets of one window go through: paints, and geometry
// changes (the work of laying out).
class WindowWorkCounter : public QObject
{
public:
    // The filter goes on the application object, so it sees events for every object; eventFilter
    // then keeps only those for widgets of this one window.
    explicit WindowWorkCounter(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    // Removing the filter here lets the counter live on a test's stack without leaving a dangling
    // filter on qApp.
    ~WindowWorkCounter() override { qApp->removeEventFilter(this); }

    int paints = 0;
    int geometryChanges = 0;

protected:
    // Returning false passes every event on to its receiver, so counting never changes what the
    // widgets do.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == m_window) {
            if (event->type() == QEvent::Paint)
                ++paints;
            else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
                ++geometryChanges;
        }
        return false;
    }

private:
    QWidget *m_window;
};

// The whole app, launched once as a returning user whose main window starts
// hidden; the commands are reached through the settings menu, as the panel
// icon's menu and the toolbar's settings button offer it.
class MainWindowCommandsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        {
            // The settings object lives in its own block, so it is destroyed, and its values
            // written out, before the delegate is created and reads them.
            QSettings settings(
                TestEnvironment::configHome() + QStringLiteral("/Ampora/Ampora.conf"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("WelcomeWindowShown"), true);
            settings.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
        }
        // The fake supply and its laptop battery are made before launch, and deleted after the
        // delegate, in reverse order of creation.
        power = new FakePowerSupply;
        power->addLaptop();
        delegate = new APAppDelegate([] { return std::make_unique<QuietHost>(); });
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching();
    }
    static void TearDownTestSuite()
    {
        delete delegate;
        delete power;
    }
    void SetUp() override
    {
        // These checks hold because TearDown restores exactly this state after each test.
        ASSERT_TRUE(controller()->isDocked());
        ASSERT_TRUE(delegate->core()->canShowMainWindow());
    }
    void TearDown() override
    {
        // Order matters: back to the module list first, then docked again if a test undocked, then
        // hidden. The final processEvents lets queued hiding work finish before the next test.
        controller()->showModuleList();
        if (!controller()->isDocked())
            controller()->toggleDocked();
        controller()->actuallyHideWindow(false);
        QCoreApplication::processEvents();
    }

    static APMainWindowController *controller() { return delegate->mainWindowController(); }
    // Matches on the title without access-key marks and returns the first match, or nullptr when
    // no action has that title.
    static QAction *menuItem(const QString &title)
    {
        for (QAction *action : controller()->settingsMenu()->actions())
            if (plainTitle(action) == title)
                return action;
        return nullptr;
    }
    // The title as shown, without its access key's mark.
    static QString plainTitle(const QAction *action) { return action->text().remove(QLatin1Char('&')); }
    // Fails when the action is missing or disabled. The ASSERTs only return from this helper, so
    // the calling test goes on unless it checks for failure itself. processEvents after trigger
    // lets queued results of the command land.
    static void choose(const QString &title)
    {
        QAction *action = menuItem(title);
        ASSERT_NE(action, nullptr) << title.toStdString();
        ASSERT_TRUE(action->isEnabled()) << title.toStdString();
        action->trigger();
        QCoreApplication::processEvents();
    }
    static void showWindow()
    {
        controller()->actuallyShowWindow(false);
        controller()->window()->activateWindow();
        // Showing can be asynchronous, so the helper waits up to five seconds for isShown.
        ASSERT_EVENTUALLY_TRUE(controller()->isShown(), 5000);
    }
    // True once the cross-fade is over: one toolbar shows, the other is hidden, and neither still
    // carries a graphics effect.
    static bool toolbarsSettledOn(QWidget *shown, QWidget *gone)
    {
        return shown->isVisible() && !gone->isVisible() && !shown->graphicsEffect()
            && !gone->graphicsEffect();
    }

    // Shared by every test in the suite; set in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline FakePowerSupply *power = nullptr;
    static inline APAppDelegate *delegate = nullptr;
};
} // namespace

TEST_F(MainWindowCommandsTest, SettingsMenuOffersEachCommandInItsGroup)
{
    // "|" stands for a separator. Support and rating appear only when the workspace names a
    // support page or web site. Only visible actions are compared.
    QStringList expected
        = {QStringLiteral("Show Ampora"), QStringLiteral("Undock Window"), QStringLiteral("Reset Window"),
            QStringLiteral("Power History…"), QStringLiteral("|"), QStringLiteral("Preferences…"),
            QStringLiteral("|"), QStringLiteral("Tips"), QStringLiteral("Ampora Help")};
    if (!PLWorkspace::supportPage().isEmpty())
        expected << QStringLiteral("Support…");
    // Rating leads to the project's web site; a build without one offers no rating.
    if (!PLWorkspace::webSite().isEmpty())
        expected << QStringLiteral("Rate Ampora…");
    expected << QStringLiteral("Welcome to Ampora…") << QStringLiteral("|") << QStringLiteral("Quit Ampora");

    QStringList shown;
    for (QAction *action : controller()->settingsMenu()->actions())
        if (action->isVisible())
            shown << (action->isSeparator() ? QStringLiteral("|") : plainTitle(action));
    EXPECT_EQ(shown, expected);

    // Every command has an access key of its own, whichever title the dock
    // item shows.
    const bool wasDocked = controller()->isDocked();
    // Checks the other dock state first and then returns to the original one, so the test leaves
    // docking as it found it. QKeySequence::mnemonic turns "&Tips" into Alt+T, and an action whose
    // text has no mark yields an empty key.
    for (const bool docked : {!wasDocked, wasDocked}) {
        SCOPED_TRACE(docked ? "docked" : "undocked");
        if (controller()->isDocked() != docked)
            controller()->toggleDocked();
        QSet<QKeySequence> keys;
        for (QAction *action : controller()->settingsMenu()->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(action->text());
            EXPECT_FALSE(key.isEmpty()) << plainTitle(action).toStdString();
            EXPECT_FALSE(keys.contains(key))
                << plainTitle(action).toStdString() << " repeats " << key.toString().toStdString();
            keys << key;
        }
    }
    // The rating page is the workspace's web site as a URL; an empty site gives an empty URL.
    EXPECT_EQ(delegate->core()->config()->ratingPage(), QUrl(PLWorkspace::webSite()));
}

TEST_F(MainWindowCommandsTest, PowerHistoryFromTheMenuOpensTheHistoryWindow)
{
    choose(QStringLiteral("Power History…"));
    // The chart window controller exists only while its window is open; once the window is closed
    // the history module drops it, which the last wait checks.
    APHistoryModule *history = controller()->moduleListViewController()->module<APHistoryModule>();
    ASSERT_NE(history, nullptr);
    ASSERT_EVENTUALLY_TRUE(
        history->chartWindowController() && history->chartWindowController()->window()->isVisible(), 5000);
    history->chartWindowController()->window()->close();
    ASSERT_EVENTUALLY_TRUE(!history->chartWindowController(), 5000);
}

// However tall the modules, the window fits the screen's available height
// and the history row stays on it.
TEST_F(MainWindowCommandsTest, TheWindowFitsTheScreenWithTheHistoryRowInReach)
{
    showWindow();
    const QRect available = controller()->availableArea();
    QWidget *window = controller()->window();
    EXPECT_LE(window->height(), available.height());
    EXPECT_TRUE(available.contains(window->geometry()));
    QWidget *history = controller()->moduleListViewController()->module<APHistoryModule>()->view();
    // The history row's rectangle in window coordinates: its view's top-left mapped into the
    // window, with the view's own size.
    const QRect row(history->mapTo(window, QPoint(0, 0)), history->size());
    EXPECT_TRUE(window->rect().contains(row));
}

// With no program to open the guide, the user learns where it is instead
// of nothing happening.
TEST_F(MainWindowCommandsTest, HelpThatCannotOpenSaysWhereTheGuideIs)
{
    const QByteArray path = qgetenv("PATH");
    // PATH points at an empty folder, so no program can be found to open the guide. It is restored
    // straight after choosing, before any waiting, so later tests see the original PATH.
    qputenv("PATH", TestEnvironment::makeFolder(QStringLiteral("no-programs")).toLocal8Bit());
    choose(QStringLiteral("Ampora Help"));
    qputenv("PATH", path);
    QMessageBox *message = nullptr;
    ASSERT_EVENTUALLY_TRUE(
        [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
                    message = box;
            return message != nullptr;
        }(),
        5000);
    EXPECT_EQ(message->windowTitle(), QStringLiteral("Ampora Help"));
    EXPECT_FALSE(message->text().isEmpty());
    // Found but not opened: the path to open by hand.
    if (!message->informativeText().isEmpty()) {
        EXPECT_TRUE(message->informativeText().contains(QStringLiteral("UserGuide.html")));
    }
    message->close();
}

TEST_F(MainWindowCommandsTest, TipsFromTheMenuShowTheWindowOnATipsPageOfTheSameHeight)
{
    ASSERT_FALSE(controller()->isShown());
    // Measured while the window is still hidden; the tips page must not change the window's
    // height.
    const int height = controller()->window()->height();

    choose(QStringLiteral("Tips"));

    ASSERT_EVENTUALLY_TRUE(controller()->isShown(), 5000);
    auto *tips = qobject_cast<APTipsViewController *>(controller()->currentViewController());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(controller()->tipsViewController(), tips);
    EXPECT_EQ(controller()->currentView(), tips->view());
    EXPECT_EQ(tips->view()->parentWidget(), controller()->contentView());
    EXPECT_TRUE(tips->view()->isVisible());
    EXPECT_FALSE(controller()->moduleListViewController()->view()->isVisible());
    EXPECT_TRUE(tips->text().contains(QStringLiteral("Reset Window")));
    EXPECT_EQ(controller()->window()->height(), height);
    EXPECT_TRUE(toolbarsSettledOn(controller()->tipsToolbarView(), controller()->toolbarView()));
    // Both toolbars take the same geometry, so the fade swaps one for the other in place.
    EXPECT_EQ(controller()->tipsToolbarView()->geometry(), controller()->toolbarView()->geometry());
}

TEST_F(MainWindowCommandsTest, ToolbarsCrossFadeWhenTheShownWindowSwitchesPages)
{
    showWindow();
    QWidget *toolbar = controller()->toolbarView();
    QWidget *tipsToolbar = controller()->tipsToolbarView();

    // Right after showTips both toolbars are visible and both carry effects, which shows that the
    // fade is running rather than an instant swap.
    controller()->showTips();
    // Both show while one fades into the other.
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(tipsToolbar->isVisible());
    ASSERT_NE(tipsToolbar->graphicsEffect(), nullptr);
    ASSERT_NE(toolbar->graphicsEffect(), nullptr);
    ASSERT_EVENTUALLY_TRUE(toolbarsSettledOn(tipsToolbar, toolbar), 5000);

    controller()->showModuleList();
    // The tips toolbar stays visible until the fade back ends.
    EXPECT_TRUE(tipsToolbar->isVisible());
    ASSERT_NE(toolbar->graphicsEffect(), nullptr);
    ASSERT_EVENTUALLY_TRUE(toolbarsSettledOn(toolbar, tipsToolbar), 5000);
    EXPECT_EQ(controller()->currentViewController(), controller()->moduleListViewController());
}

TEST_F(MainWindowCommandsTest, EachWayBackLeadsToTheModulesAndLetsTheTipsGo)
{
    // Each way back is named for SCOPED_TRACE and acts on the controller while the tips page is
    // showing.
    const std::pair<const char *, std::function<void(APMainWindowController *)>> ways[] = {
        {"back button",
            [](APMainWindowController *c) { QTest::mouseClick(c->layout().backButton, Qt::LeftButton); }},
        {"Esc", [](APMainWindowController *c) { QTest::keyClick(c->window(), Qt::Key_Escape); }},
        {"Esc from the tips text",
            [](APMainWindowController *c) {
                APTipsViewController *tips = c->tipsViewController();
                tips->ui.textView->setFocus();
                QTest::keyClick(tips->ui.textView, Qt::Key_Escape);
            }},
        {"Space on the focused back button",
            [](APMainWindowController *c) {
                c->layout().backButton->setFocus(Qt::TabFocusReason);
                QTest::keyClick(c->layout().backButton, Qt::Key_Space);
            }},
        {"the menu's Tips again, then Esc",
            [](APMainWindowController *c) {
                // Opens tips again over the tips page already showing, then leaves with Esc.
                c->showTips();
                QTest::keyClick(c->window(), Qt::Key_Escape);
            }},
    };
    showWindow();
    const int height = controller()->window()->height();
    for (const auto &[name, goBack] : ways) {
        SCOPED_TRACE(name);
        controller()->showTips();
        // QPointer turns null when the page object is destroyed, which is how the loop sees that
        // going back lets the tips page go.
        QPointer<APTipsViewController> tips = controller()->tipsViewController();
        ASSERT_FALSE(tips.isNull());
        EXPECT_EQ(controller()->layout().backButton->accessibleName(), QStringLiteral("Back"));

        goBack(controller());
        QCoreApplication::processEvents();

        EXPECT_EQ(controller()->currentViewController(), controller()->moduleListViewController());
        EXPECT_TRUE(tips.isNull()); // a fresh page each time
        EXPECT_EQ(controller()->tipsViewController(), nullptr);
        EXPECT_TRUE(controller()->isShown());
        EXPECT_EQ(controller()->window()->height(), height);
        ASSERT_EVENTUALLY_TRUE(
            toolbarsSettledOn(controller()->toolbarView(), controller()->tipsToolbarView()), 5000);
    }
    // On the modules Esc is the docked window's own again: it hides.
    QTest::keyClick(controller()->window(), Qt::Key_Escape);
    ASSERT_EVENTUALLY_TRUE(!controller()->isShown(), 5000);
}

TEST_F(MainWindowCommandsTest, ResetWindowPutsTheWindowBackInItsPlace)
{
    struct Case
    {
        const char *name;
        bool docked;
    };
    const Case cases[] = {{"docked", true}, {"undocked", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showWindow();
        if (controller()->isDocked() != c.docked)
            controller()->toggleDocked();
        QWidget *window = controller()->window();
        const QRect area = window->screen()->availableGeometry();
        ASSERT_EVENTUALLY_TRUE(controller()->isShown(), 5000);
        // Moves the window to three and seven pixels from the available area's corner, which the
        // next assertion requires to differ from the docked frame's corner.
        window->move(area.topLeft() + QPoint(3, 7));
        QCoreApplication::processEvents();
        ASSERT_NE(window->pos(), controller()->dockedWindowFrame().frame.topLeft());

        choose(QStringLiteral("Reset Window"));

        if (c.docked) {
            EXPECT_EQ(window->geometry(), controller()->dockedWindowFrame().frame);
        } else {
            // Centred to the pixel: the margins on either side differ by one at most.
            const QRect frame = window->geometry();
            // QRect's right() is left + width - 1. With an area from 0 to 1919 and a 1000-wide
            // frame at 460, both margins are 460; a 999-wide frame at 460 ends at 1458, giving
            // margins of 460 and 461, a difference of 1, which passes.
            EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
            EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 1);
            // The undocked position is stored in the preferences in the string form
            // stringFromPosition makes.
            EXPECT_EQ(delegate->preferences()->undockedFrame(),
                STDockableWindowController::stringFromPosition(window->pos()));
        }
        EXPECT_EQ(controller()->isDocked(), c.docked);
    }
}

TEST_F(MainWindowCommandsTest, WelcomeCommandOpensTheWelcomeWindowInPlaceOfTheMainWindow)
{
    showWindow();
    choose(QStringLiteral("Welcome to Ampora…"));

    MWCore *core = delegate->core();
    // While the welcome window is open the core refuses to show the main window and the Tips
    // command is disabled; closing the welcome window reverses both.
    EXPECT_FALSE(core->canShowMainWindow());
    ASSERT_NE(core->welcomeWindowController(), nullptr);
    ASSERT_EVENTUALLY_TRUE(core->welcomeWindowController()->window()->isVisible(), 5000);
    ASSERT_EVENTUALLY_TRUE(!controller()->isShown(), 5000);
    EXPECT_FALSE(menuItem(QStringLiteral("Tips"))->isEnabled());

    core->welcomeWindowController()->window()->close();
    ASSERT_EVENTUALLY_TRUE(core->canShowMainWindow(), 5000);
    ASSERT_EVENTUALLY_TRUE(controller()->isShown(), 5000);
    EXPECT_TRUE(menuItem(QStringLiteral("Tips"))->isEnabled());
}

TEST_F(MainWindowCommandsTest, RateCommandOpensTheProjectsPage)
{
    MWCConfig *config = delegate->core()->config();
    // Builds name their web site; this one may not, so the page is set here.
    if (PLWorkspace::webSite().isEmpty())
        config->setRatingPage(QUrl(QStringLiteral("https://ampora.example/rate")));
    BrowserStandIn browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");

    QAction *rate = menuItem(QStringLiteral("Rate Ampora…"));
    ASSERT_NE(rate, nullptr);
    rate->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    EXPECT_EQ(browser.opened, QList<QUrl> {config->ratingPage()});
    if (PLWorkspace::webSite().isEmpty())
        config->setRatingPage(QUrl());
}

TEST_F(MainWindowCommandsTest, HiddenWindowNeitherPaintsNorLaysOutWhileItsValuesMove)
{
    ASSERT_FALSE(controller()->isShown());
    APModuleListViewController *list = controller()->moduleListViewController();
    APChartModule *chart = list->module<APChartModule>();
    APDetailsModule *details = list->module<APDetailsModule>();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(details, nullptr);
    WindowWorkCounter counter(controller()->window());

    // Hidden, no one-second beat runs: the graph moves on the battery's
    // periodic re-read; the other modules refresh as the list's timer has
    // them.
    EXPECT_FALSE(list->powerUsageSampler()->isRunning());
    auto *sources = qobject_cast<PLSysfsPowerSources *>(delegate->battery()->powerSources());
    ASSERT_NE(sources, nullptr);
    // Holds the clock at one instant, so only advance moves time. The destructor frees the clock
    // even when an assertion returns early.
    struct PinnedClock
    {
        PinnedClock() { PLClock::setFixedNow(PLClock::nowSeconds()); }
        ~PinnedClock() { PLClock::setFixedNow(std::nullopt); }
    } clock;
    const int taken = chart->samples().taken();
    for (int step = 1; step <= 3; ++step) {
        // Step 3 writes current_now as 1000000 + 333000 = 1333000, which the chart's newest
        // sample, at count - 1, must read as 1333. Capacity falls to 56, 55 and then 54.
        power->setAttribute(
            QStringLiteral("BAT0"), QStringLiteral("current_now"), QString::number(1000000 + step * 111000));
        power->setCapacity(57 - step);
        // Time moves one power-source tick before each tick() call, so every re-read counts as a
        // new sample.
        PLClock::advance(PLPowerSources::kTickSeconds);
        sources->tick();
        EXPECT_GT(chart->samples().taken(), taken);
        EXPECT_EQ(chart->samples().at(APPowerUsageSamples::count - 1), 1000 + step * 111);
        // Called by hand to refresh the modules as the list's timer would, while the window is
        // hidden.
        list->batteryValuesDidChange(nullptr);
    }
    QCoreApplication::processEvents();
    // Events are processed first, so any queued paint or layout of the hidden window would have
    // been counted.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(counter.geometryChanges, 0);

    // Shown, it catches up at once and paints.
    showWindow();
    ASSERT_EVENTUALLY_TRUE(counter.paints > 0, 5000);
    bool amperageShown = false;
    for (int row = 0; row < details->numberOfRowsInTableView(); ++row)
        amperageShown = amperageShown || details->tableView(1, row).startsWith(QStringLiteral("-1333"));
    EXPECT_TRUE(amperageShown);
}

#include "MainWindowCommandsTests.moc"
