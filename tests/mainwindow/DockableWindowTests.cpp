#include "APMainWindowContext.h"
#include "APMainWindowController.h"
#include "APNotificationNames.h"
#include "AccessibleTree.h"
#include "LogCapture.h"
#include "MWCConfig.h"
#include "MWCWelcomeNotifications.h"
#include "MWCWelcomeWindowController.h"
#include "MWCore.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWViewController.h"
#include "PLStatusItemHost.h"
#include "STDockableWindowController.h"
#include "STStatusItem.h"
#include "STTransparentPanel.h"
#include "STWindowBackgroundView.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

// The docked main window's showing, hiding and placing, the welcome window
// in front of it, and the panel menu while that is open; under the
// offscreen platform, where windows are placed as asked and activation
// follows activateWindow().
namespace {
// A panel slot that tells where the icon is when the test says so, as a
// tray does a moment after it has taken the icon in.
class PanelSlot : public PLStatusItemHost
{
public:
    bool showsLabels() const override { return false; }
    void setContent(const PLStatusItemContent &) override { }
    void setMenu(QMenu *) override { }
    QRect geometry() const override { return m_geometry; }
    bool isAwaitingPlacement() const override { return awaiting && m_geometry.isNull(); }

    void place(const QRect &geometry)
    {
        m_geometry = geometry;
        Q_EMIT geometryChanged();
    }
    bool awaiting = false;

private:
    QRect m_geometry;
};

const QSize kWindowSize(340, 400);
// An icon at the right of a 22-pixel top panel, off the screen's edge.
const QRect kIcon(600, 0, 22, 22);

class DockableWindowTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        preferences = std::make_unique<MWPreferences>(
            TestEnvironment::makeFolder(QStringLiteral("prefs")) + QStringLiteral("/Ampora.conf"));
        auto host = std::make_unique<PanelSlot>();
        slot = host.get();
        item = std::make_unique<STStatusItem>(QStringLiteral("icon-statusitem"),
            QStringLiteral("icon-statusitem-highlight"), QStringLiteral("icon-statusitem"), std::move(host));
        controller
            = MWWindowController::controller<STDockableWindowController>(preferences.get(), nullptr, &center);
        controller->setStatusItem(item.get());
        controller->window()->resize(kWindowSize);
        // The first docking comes a moment after the window is made.
        ASSERT_TRUE(pollUntil([&] { return controller->window()->pos() != QPoint(0, 0); }, 5000));
    }
    void TearDown() override { controller->actuallyHideWindow(false); }

    QWidget *window() { return controller->window(); }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Another window of the app takes the focus.
    void focusElsewhere()
    {
        other.resize(100, 100);
        other.show();
        other.activateWindow();
    }

    MWNotificationCenter center;
    std::unique_ptr<MWPreferences> preferences;
    PanelSlot *slot = nullptr;
    std::unique_ptr<STStatusItem> item;
    std::unique_ptr<STDockableWindowController> controller;
    QWidget other;
};
} // namespace

// At login the window may be asked to show before the tray has placed the
// icon: it must not flash up in a corner and jump.
TEST_F(DockableWindowTest, ShowWaitsForThePanelToPlaceTheIcon)
{
    slot->awaiting = true;
    controller->actuallyShowWindow(false);
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(controller->isWaitingForAnchor());

    slot->place(kIcon);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(controller->isWaitingForAnchor());
    EXPECT_EQ(window()->geometry(), controller->dockedWindowFrame().frame);
    EXPECT_EQ(window()->geometry().top(), kIcon.bottom() + 1);
    EXPECT_NEAR(window()->geometry().center().x(), kIcon.center().x(), 1);
}

TEST_F(DockableWindowTest, APanelThatNeverTellsGetsTheWindowInTheCornerThenUnderTheIcon)
{
    slot->awaiting = true;
    controller->actuallyShowWindow(false);
    EXPECT_FALSE(window()->isVisible());
    ASSERT_EVENTUALLY_TRUE(window()->isVisible(), STDockableWindowController::anchorWaitMs + 5000);
    EXPECT_EQ(window()->geometry().topRight(), available().topRight());

    // Told later: the shown window moves under the icon.
    slot->place(kIcon);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->geometry().top(), kIcon.bottom() + 1);
    EXPECT_NEAR(window()->geometry().center().x(), kIcon.center().x(), 1);
}

// A window manager may put the docked window elsewhere (sway centres it):
// its arrow would point at nothing, so it goes until the window is back.
TEST_F(DockableWindowTest, TheArrowGoesWhenTheWindowManagerMovesTheDockedWindow)
{
    slot->place(kIcon);
    controller->actuallyShowWindow(false);
    ASSERT_TRUE(window()->isVisible());
    const QPoint placed = controller->dockedWindowFrame().frame.topLeft();
    ASSERT_EQ(window()->geometry().topLeft(), placed);
    ASSERT_TRUE(controller->backgroundView()->showsArrow());

    window()->move(placed + QPoint(-120, 40)); // as a window manager would
    ASSERT_EVENTUALLY_TRUE(!controller->backgroundView()->showsArrow(), 5000);

    window()->move(placed);
    ASSERT_EVENTUALLY_TRUE(controller->backgroundView()->showsArrow(), 5000);
}

TEST_F(DockableWindowTest, HidingWhileWaitingCancelsTheShow)
{
    slot->awaiting = true;
    controller->actuallyShowWindow(false);
    controller->actuallyHideWindow(false);
    EXPECT_FALSE(controller->isWaitingForAnchor());
    slot->place(kIcon);
    EXPECT_FALSE(window()->isVisible());
    // Placed all the same, for the next show.
    EXPECT_EQ(window()->geometry().top(), kIcon.bottom() + 1);
}

TEST_F(DockableWindowTest, AHostThatReportsOnlyClicksIsNotWaitedFor)
{
    controller->actuallyShowWindow(false);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->geometry().topRight(), available().topRight());
}

// Losing the focus hides the window, except where the user is still busy
// with it or asked for it to stay.
TEST_F(DockableWindowTest, LosingTheFocusHidesTheWindowUnlessSomethingKeepsIt)
{
    struct Case
    {
        const char *name;
        std::function<void(DockableWindowTest &)> keep;
        bool staysVisible;
    };
    QMenu popup;
    popup.addAction(QStringLiteral("Undock Window"));
    const Case cases[] = {
        {"nothing keeps it", [](DockableWindowTest &) {}, false},
        {"keep above", [](DockableWindowTest &t) { t.preferences->setShouldKeepAbove(true); }, true},
        {"window closing disabled",
            [](DockableWindowTest &t) { t.center.postNotificationName(MWNotificationDisableWindowClosing); },
            true},
        {"our own menu is open", [&popup](DockableWindowTest &) { popup.popup(QPoint(10, 10)); }, true},
    };
    for (const Case &c : cases) {
        preferences->setShouldKeepAbove(false);
        center.postNotificationName(MWNotificationEnableWindowClosing);
        popup.hide();
        controller->actuallyShowWindow(false);
        ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 5000);
        c.keep(*this);
        if (QApplication::activePopupWidget()) {
            // The window system moves the focus while our menu is open.
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(window(), &deactivate);
        } else {
            focusElsewhere();
        }
        if (c.staysVisible) {
            QTest::qWait(50);
            EXPECT_TRUE(window()->isVisible()) << c.name;
        } else {
            EXPECT_TRUE(pollUntil([&] { return !window()->isVisible(); }, 5000)) << c.name;
        }
        other.hide();
    }
    popup.hide();
    preferences->setShouldKeepAbove(false);
    center.postNotificationName(MWNotificationEnableWindowClosing);
}

// A window manager that activates the window late, or moves it, takes the
// focus for an instant and gives it back: the window stays. A floating
// window stays when the focus goes for good too; only the docked one is a
// transient panel.
TEST_F(DockableWindowTest, OnlyALastingFocusLossHidesAndOnlyTheDockedWindow)
{
    controller->actuallyShowWindow(false);
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 5000);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window(), &deactivate); // and it is active again
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window()->isVisible());

    controller->toggleDocked();
    ASSERT_FALSE(controller->isDocked());
    controller->actuallyShowWindow(false);
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 5000);
    focusElsewhere();
    ASSERT_EVENTUALLY_TRUE(!window()->isActiveWindow(), 5000);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window()->isVisible());
    other.hide();

    controller->toggleDocked();
    ASSERT_TRUE(controller->isDocked());
    controller->actuallyShowWindow(false);
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 5000);
    focusElsewhere();
    EXPECT_TRUE(pollUntil([&] { return !window()->isVisible(); }, 5000));
    other.hide();
}

// The click on the icon arrives after the panel took the focus and the
// window hid itself for it: that click meant "hide", the next one "show".
TEST_F(DockableWindowTest, TheIconTogglesTheWindowThroughTheAutoHide)
{
    controller->actuallyShowWindow(false);
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 5000);
    focusElsewhere();
    ASSERT_EVENTUALLY_TRUE(!window()->isVisible(), 5000);

    controller->menuIconWasClicked();
    EXPECT_FALSE(window()->isVisible());
    controller->menuIconWasClicked();
    EXPECT_TRUE(window()->isVisible());
}

TEST(DockableWindowPosition, SavedPositionsAreReadOrRefused)
{
    struct Case
    {
        const char *text;
        std::optional<QPoint> position;
    };
    const Case cases[] = {
        {"120,340", QPoint(120, 340)},
        {" -40 , 8 ", QPoint(-40, 8)},
        {"120 340", QPoint(120, 340)},
        // A frame as older versions wrote it gives its corner.
        {"120 340 340 500", QPoint(120, 340)},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"120;340", std::nullopt},
        {"120,340,5", std::nullopt},
        {"1.5,2", std::nullopt},
        {"99999999,1", std::nullopt},
        {"{{10, 20}, {340, 500}}", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<QPoint> parsed
            = STDockableWindowController::positionFromString(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed, c.position) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(STDockableWindowController::positionFromString(
                          STDockableWindowController::stringFromPosition(*parsed)),
                parsed)
                << c.text;
        }
    }
}

TEST(DockableWindowPosition, ClampedSoTheToolbarIsOnTheScreen)
{
    const QRect available(0, 24, 1280, 776); // below a 24 px top panel
    const QSize window(320, 480);
    const struct
    {
        const char *name;
        QPoint saved, expected;
    } cases[] = {
        {"inside", QPoint(100, 200), QPoint(100, 200)},
        {"the window's bottom below the screen is fine", QPoint(100, 600), QPoint(100, 600)},
        {"only 34 px showing at the right", QPoint(1246, 200), QPoint(960, 200)},
        {"only 20 px of the toolbar showing at the bottom", QPoint(100, 780), QPoint(100, 747)},
        {"under the top panel", QPoint(100, 0), QPoint(100, 24)},
        {"left of the screen", QPoint(-300, 200), QPoint(0, 200)},
        {"the corner", QPoint(1246, 780), QPoint(960, 747)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(STDockableWindowController::clampedUndockedPosition(c.saved, window, available), c.expected)
            << c.name;
    // A window wider than the screen keeps its left edge on it.
    EXPECT_EQ(
        STDockableWindowController::clampedUndockedPosition(QPoint(50, 100), QSize(1400, 40), available),
        QPoint(0, 100));
}

TEST_F(DockableWindowTest, UndockingRestoresOnlyAPositionOnAScreen)
{
    const QRect area = available();
    struct Case
    {
        const char *name;
        QString saved;
        QPoint expected;
        bool logged;
    };
    const QPoint centred = area.center() - QPoint(kWindowSize.width() / 2, kWindowSize.height() / 2);
    const Case cases[] = {
        {"on the screen", QStringLiteral("40,60"), QPoint(40, 60), false},
        {"off every screen: centred",
            QStringLiteral("%1,%2").arg(area.right() + 500).arg(area.bottom() + 500), centred, false},
        {"malformed: left where it is", QStringLiteral("x=40"), QPoint(-1, -1), true},
        // Near a corner the window comes back whole in width and with its
        // whole toolbar, never as a sliver.
        {"near the bottom-right corner",
            QStringLiteral("%1,%2").arg(area.right() - 34).arg(area.bottom() - 20),
            QPoint(area.right() + 1 - kWindowSize.width(), area.bottom() + 1 - 53), false},
        {"just off the top-left corner", QStringLiteral("%1,%2").arg(area.left() - 30).arg(area.top() - 30),
            area.topLeft(), false},
    };
    for (const Case &c : cases) {
        LogCapture log;
        controller->dockWindow(false);
        const QPoint docked = window()->pos();
        preferences->setUndockedFrame(c.saved);
        controller->undockWindow(false);
        EXPECT_EQ(window()->pos(), c.expected == QPoint(-1, -1) ? docked : c.expected) << c.name;
        EXPECT_EQ(log.contains(QStringLiteral("Ignoring the saved window position")), c.logged) << c.name;
    }
    controller->dockWindow(false);
}

// --- The welcome window in front of the main window -------------------------

namespace {
struct WelcomeRecord
{
    bool shown = false;
    MWCore::WelcomeRecord record()
    {
        return {[this] { return shown; }, [this] { shown = true; }};
    }
};

QWidget *welcomeWindow(MWCore &core)
{
    return core.welcomeWindowController() ? core.welcomeWindowController()->window() : nullptr;
}
} // namespace

TEST(WelcomeWindow, ShownOnTheFirstLaunchOnlyAndClosedForGoodByEveryPath)
{
    struct Case
    {
        const char *name;
        std::function<void(QWidget *)> close;
    };
    const Case cases[] = {
        {"the start button",
            [](QWidget *w) {
                auto *start = w->findChild<QPushButton *>(QStringLiteral("startButton"));
                ASSERT_NE(start, nullptr);
                start->click();
            }},
        {"Esc",
            [](QWidget *w) {
                ASSERT_TRUE(pollUntil([w] { return w->isActiveWindow(); }, 5000));
                QTest::keyClick(w, Qt::Key_Escape);
            }},
        {"the window manager", [](QWidget *w) { w->close(); }},
    };
    for (const Case &c : cases) {
        MWNotificationCenter center;
        QObject observer;
        QStringList posted;
        for (const QString &name : {MWCWelcomeNotifications::didOpen, MWCWelcomeNotifications::didClose})
            center.addObserver(name, &observer, [&posted, name](const MWNotification &) { posted << name; });
        WelcomeRecord record;
        {
            MWCore core(&center, record.record());
            EXPECT_TRUE(core.canShowMainWindow()) << c.name;
            core.applicationDidLaunchWithConfig(std::make_unique<MWCConfig>());
            QWidget *welcome = welcomeWindow(core);
            ASSERT_TRUE(welcome && welcome->isVisible()) << c.name;
            EXPECT_FALSE(core.canShowMainWindow()) << c.name;
            EXPECT_TRUE(record.shown) << c.name;

            c.close(welcome);
            ASSERT_EVENTUALLY_TRUE(core.canShowMainWindow(), 5000);
            EXPECT_FALSE(welcome->isVisible()) << c.name;
            EXPECT_EQ(
                posted, QStringList({MWCWelcomeNotifications::didOpen, MWCWelcomeNotifications::didClose}))
                << c.name;
            // Bringing the app's windows forward leaves a closed one closed.
            core.showAnyVisibleWindows();
            QCoreApplication::processEvents();
            EXPECT_FALSE(welcome->isVisible()) << c.name;
        }
        // The next launch.
        MWCore next(&center, record.record());
        next.applicationDidLaunchWithConfig(std::make_unique<MWCConfig>());
        EXPECT_EQ(welcomeWindow(next), nullptr) << c.name;
        EXPECT_TRUE(next.canShowMainWindow()) << c.name;
    }
}

TEST(WelcomeWindow, ThePanelMenuIsDisabledWhileItIsOpen)
{
    MWNotificationCenter center;
    WelcomeRecord record;
    MWCore core(&center, record.record());
    APMainWindowContext context;
    context.core = &core;
    context.notificationCenter = &center;
    auto controller = MWWindowController::controller<APMainWindowController>(context);
    QMenu *menu = controller->settingsMenu();
    QAction *later = controller->addSettingsMenuAction(
        APMainWindowController::MenuSection::Help, QStringLiteral("Ampora Help"), [] {});
    auto enabledItems = [menu] {
        int n = 0;
        for (const QAction *action : menu->actions())
            n += !action->isSeparator() && action->isEnabled() ? 1 : 0;
        return n;
    };
    const int allItems = enabledItems();
    ASSERT_GE(allItems, 3);

    core.applicationDidLaunchWithConfig(std::make_unique<MWCConfig>());
    EXPECT_EQ(enabledItems(), 0);
    // An item added while the welcome window is open starts disabled too.
    QAction *added = controller->addSettingsMenuAction(
        APMainWindowController::MenuSection::Help, QStringLiteral("Support…"), [] {});
    EXPECT_FALSE(added->isEnabled());
    // The icon brings the welcome window forward, not the main window.
    controller->menuIconWasClicked();
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(welcomeWindow(core)->isVisible());

    welcomeWindow(core)->close();
    ASSERT_EVENTUALLY_TRUE(core.canShowMainWindow(), 5000);
    EXPECT_EQ(enabledItems(), allItems + 1);
    EXPECT_TRUE(later->isEnabled());
    controller->actuallyHideWindow(false);
}

// The welcome window and the main window's toolbar as a screen reader hears
// them: every text shown is in the tree, every control is named by what it
// shows (or, for a picture, by what it does).
TEST(WelcomeWindow, IsHeardAsItIsShown)
{
    MWNotificationCenter center;
    WelcomeRecord record;
    MWCore core(&center, record.record());
    core.applicationDidLaunchWithConfig(std::make_unique<MWCConfig>());
    QWidget *welcome = welcomeWindow(core);
    ASSERT_TRUE(welcome && welcome->isVisible());
    EXPECT_FALSE(AccessibleTree::shownTexts(welcome).isEmpty());
    EXPECT_EQ(AccessibleTree::unheardTexts(welcome).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::misnamedControls(welcome).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GE(AccessibleTree::controls(welcome).size(), 2) << "the start button and the login box";
    welcome->close();
}

TEST(MainWindowToolbar, IsHeardAsItIsShown)
{
    MWNotificationCenter center;
    APMainWindowContext context;
    context.notificationCenter = &center;
    auto controller = MWWindowController::controller<APMainWindowController>(context);
    controller->window()->show();
    QWidget *toolbar = controller->layout().toolbarView;
    ASSERT_TRUE(toolbar->isVisibleTo(controller->window()));
    const QList<AccessibleTree::Control> controls = AccessibleTree::controls(toolbar);
    EXPECT_GE(controls.size(), 3) << "dock, keep above and settings";
    for (const AccessibleTree::Control &control : controls)
        EXPECT_FALSE(control.name.isEmpty()) << control.objectName.toStdString();
    EXPECT_EQ(AccessibleTree::unheardTexts(toolbar).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::misnamedControls(toolbar).join(QLatin1Char('\n')).toStdString(), "");
    controller->window()->hide();
}
