/*
 * Tests the preferences window controller and the pieces around it. The fixture gives each test
 * its own preferences file and a controller whose window is not yet shown. The tests cover the
 * pane bar's order, the fade and resize when switching panes, Esc, what counts as visible, saving
 * on close, and keep-above. The About pane and the commands object that creates the controller on
 * demand get their own tests. Two tests grab the window under MWControlStyle in both palettes,
 * measure contrast against the window colour, and save the screenshots when AMPORA_DOCS_DIR is
 * set.
 */
#include "APNotificationsPreferencesViewController.h"
#include "APPreferencesWindowCommands.h"
#include "DMGeneralPreferencesViewController.h"
#include "LogCapture.h"
#include "MWAboutViewController.h"
#include "MWAppearancePalette.h"
#include "MWControlStyle.h"
#include "MWFocusRing.h"
#include "MWPreferences.h"
#include "MWPreferencesWindowController.h"
#include "PollUntil.h"
#include "STContrast.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {
// The controller is declared after preferences, so it is destroyed first and never outlives the
// preferences it was built on. SetUp leaves the window hidden, so each test chooses how it opens.
class PreferencesWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = TestEnvironment::makeFolder(QStringLiteral("window")) + QStringLiteral("/Ampora.conf");
        preferences = std::make_unique<MWPreferences>(path);
        controller = MWWindowController::controller<MWPreferencesWindowController>(preferences.get());
    }

    QWidget *window() { return controller->window(); }
    // The window's size less the toolbar's hinted height. A 500×400 window with a 60-pixel toolbar
    // hint gives 500×340, which is the size a pane is expected to have.
    QSize contentSize() { return window()->size() - QSize(0, controller->ui.toolbar->sizeHint().height()); }

    QString path;
    std::unique_ptr<MWPreferences> preferences;
    std::unique_ptr<MWPreferencesWindowController> controller;
};
} // namespace

// The first show goes to General with no fade. The pane sits at the origin and fills the content
// area.
TEST_F(PreferencesWindow, OpensOnTheGeneralPaneAtItsSizeWithoutAFade)
{
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("General"));
    ASSERT_NE(controller->generalView(), nullptr);
    EXPECT_EQ(controller->currentView(), controller->generalView());
    EXPECT_FALSE(controller->isFading());
    EXPECT_EQ(controller->generalView()->pos(), QPoint(0, 0));
    EXPECT_EQ(contentSize(), controller->generalView()->size());
    // Notifications and About have no controllers until they are first opened.
    EXPECT_EQ(controller->notificationsViewController(), nullptr) << "panes are made when first shown";
    EXPECT_EQ(controller->aboutViewController(), nullptr);
}

TEST_F(PreferencesWindow, TheNotificationsItemSitsBetweenGeneralAndAbout)
{
    window();
    EXPECT_EQ(MWPreferencesWindowController::toolbarSelectableItemIdentifiers(),
        (QStringList {QStringLiteral("General"), QStringLiteral("Notifications"), QStringLiteral("About")}));
    // The toolbar items arrive after the window, so the test polls for up to 2000 ms before
    // reading the actions.
    ASSERT_EVENTUALLY_TRUE(controller->notificationsItem(), 2000);
    const QList<QAction *> actions = controller->ui.toolbar->actions();
    ASSERT_EQ(actions.size(), 3);
    QStringList labels;
    for (QAction *action : actions) {
        labels << action->text();
        EXPECT_FALSE(action->icon().isNull()) << qPrintable(action->text());
    }
    // The action texts must match the identifiers in order, and every action must carry an icon.
    EXPECT_EQ(labels, MWPreferencesWindowController::toolbarSelectableItemIdentifiers());

    // Triggering the middle action stands for a click on it. It must select Notifications, create
    // its pane and make it current.
    actions[1]->trigger();
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("Notifications"));
    ASSERT_NE(controller->notificationsViewController(), nullptr);
    EXPECT_EQ(controller->currentView(), controller->notificationsViewController()->view());
    // Only one action is checked at a time, so the old item is cleared.
    EXPECT_TRUE(actions[1]->isChecked());
    EXPECT_FALSE(actions[0]->isChecked());
}

TEST_F(PreferencesWindow, SwitchingPanesKeepsTheTopEdgeFadesInAndKeepsEachPane)
{
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    // The window is moved to a known place, and its top edge and centre are recorded. After a
    // switch, the resize must keep the top edge exactly and the horizontal centre within one
    // pixel.
    window()->move(200, 150);
    const int top = window()->geometry().top();
    const QPointF centre = QRectF(window()->geometry()).center();
    QWidget *general = controller->generalView();

    controller->openAbout();
    QWidget *about = controller->aboutViewController()->view();
    EXPECT_EQ(controller->currentView(), about);
    // The fade starts at once, and the old pane is hidden straight away, not faded out.
    EXPECT_TRUE(controller->isFading());
    EXPECT_FALSE(general->isVisible());
    ASSERT_EVENTUALLY_TRUE(!controller->isFading() && contentSize() == about->size(), 3000);
    EXPECT_EQ(window()->geometry().top(), top);
    EXPECT_NEAR(QRectF(window()->geometry()).center().x(), centre.x(), 1);
    EXPECT_EQ(about->graphicsEffect(), nullptr) << "after the fade the pane paints straight away";

    controller->openGeneral();
    // Going back to General reuses the same widget, so whatever the pane held survives the switch.
    EXPECT_EQ(controller->generalView(), general) << "the same pane, with its state";
    ASSERT_EVENTUALLY_TRUE(!controller->isFading() && contentSize() == general->size(), 3000);
    EXPECT_EQ(window()->geometry().top(), top);

    // The pane already shown: nothing happens.
    controller->openGeneral();
    EXPECT_FALSE(controller->isFading());
}

TEST_F(PreferencesWindow, AboutFromHiddenSwitchesWithoutAnimationAndOpensAtItsSize)
{
    // With false, the switch has no fade, and the window takes About's size while still hidden.
    controller->openAbout(false);
    EXPECT_FALSE(controller->isFading());
    EXPECT_EQ(contentSize(), controller->aboutViewController()->view()->size());
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("About"));
    controller->showWindow();
    EXPECT_TRUE(controller->isWindowVisible());
}

TEST_F(PreferencesWindow, APaneThatChangesItsSizeTakesTheWindowWithIt)
{
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    controller->openNotifications();
    ASSERT_EVENTUALLY_TRUE(!controller->isFading(), 3000);
    auto *pane = controller->notificationsViewController();
    const QSize before = pane->view()->size();
    // Hiding one row of the pane makes it shorter. The window must then shrink to the pane's new
    // size without any pane switch.
    pane->ui.onBatteryReminderSlider->hide();
    pane->ui.onBatteryReminderButton->hide();
    ASSERT_EVENTUALLY_TRUE(pane->view()->size() != before, 3000);
    ASSERT_EVENTUALLY_TRUE(contentSize() == pane->view()->size(), 3000);
    EXPECT_LT(contentSize().height(), before.height());
}

TEST_F(PreferencesWindow, EscClosesTheWindowAsADialogWould)
{
    controller->showWindow();
    ASSERT_EVENTUALLY_TRUE(window()->isVisible(), 2000);
    window()->activateWindow();
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow(), 2000);
    // Esc goes to the focused widget, or to the window if none has focus, and must hide the
    // window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_Escape);
    EXPECT_FALSE(window()->isVisible());
}

TEST_F(PreferencesWindow, AMinimisedWindowCountsAsNotVisible)
{
    EXPECT_FALSE(controller->isWindowVisible());
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    EXPECT_TRUE(controller->isWindowVisible());
    // A minimised window counts as not visible, and showWindow brings it back to visible.
    window()->showMinimized();
    EXPECT_FALSE(controller->isWindowVisible());
    controller->showWindow();
    EXPECT_TRUE(controller->isWindowVisible());
    window()->hide();
    EXPECT_FALSE(controller->isWindowVisible());
}

TEST_F(PreferencesWindow, ClosingTheWindowWritesAPendingNotificationChange)
{
    controller->showWindow();
    controller->openNotifications();
    // The expectation is 50, not the 52 passed to setValue, so the stored value is not the raw
    // slider position. It must reach the file by the time close() returns.
    controller->notificationsViewController()->ui.onBatteryLevelSlider->setValue(52);
    window()->close();
    EXPECT_EQ(QSettings(path, QSettings::IniFormat)
                  .value(QStringLiteral("Notifications/Battery/level-amount"))
                  .toInt(),
        50);
}

TEST_F(PreferencesWindow, KeepAboveFloatsThePreferencesWindow)
{
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    auto *general = controller->generalViewController();
    general->ui.backgroundSwitch->setOn(true, false, false);
    general->ui.keepAboveSwitch->setOn(true, false, false);
    // Turning on keep-above must set the stay-on-top flag while the window stays visible. Toggling
    // the preference through MWPreferences must then clear the flag.
    EXPECT_TRUE(window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window()->isVisible()) << "the level changes without unmapping the window";
    preferences->toggleAnchored();
    EXPECT_FALSE(window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(AboutPaneTest, CopyrightCarriesTheCurrentYearWhereverTheLayoutAsksForIt)
{
    const struct
    {
        const char *layout;
        const char *shown;
    } cases[] = {
        {"Copyright © CURRENT_YEAR the Ampora developers", "Copyright © 2031 the Ampora developers"},
        {"No year here", "No year here"},
        {"CURRENT_YEAR and CURRENT_YEAR", "2031 and 2031"},
    };
    // The year is passed explicitly so the expected text is fixed. Every CURRENT_YEAR is replaced,
    // and text without it is left unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(MWAboutViewController::copyrightText(QString::fromUtf8(c.layout), 2031),
            QString::fromUtf8(c.shown));
}

TEST(AboutPaneTest, ShowsNameVersionAndOnlyTheButtonsThatHaveAnAddress)
{
    // Only support and website are set. The test expects the FAQ and website buttons to show, and
    // the fan and twitter buttons to stay hidden.
    MWAboutLinks links;
    links.support = QStringLiteral("https://example.org/support");
    links.website = QStringLiteral("https://example.org/");
    auto about = MWViewController::controller<MWAboutViewController>(links);
    about->view()->show();
    EXPECT_EQ(about->ui.appNameLabel->text(), QStringLiteral("Ampora"));
    EXPECT_TRUE(about->ui.appVersionLabel->text().startsWith(QStringLiteral("Version ")));
    EXPECT_FALSE(about->ui.copyrightLabel->text().contains(QStringLiteral("CURRENT_YEAR")));
    EXPECT_TRUE(about->ui.copyrightLabel->text().contains(QString::number(MWAboutViewController::year())));
    EXPECT_TRUE(about->ui.faqButton->isVisible());
    EXPECT_TRUE(about->ui.websiteButton->isVisible());
    EXPECT_FALSE(about->ui.fanButton->isVisible());
    EXPECT_FALSE(about->ui.twitterButton->isVisible());
}

TEST(AboutPaneTest, OnlyHttpsAddressesAreOpened)
{
    LogCapture log;
    for (const char *address : {"http://example.org/", "file:///etc/passwd", "javascript:alert(1)",
             "https://", "/usr/bin/xterm", ""})
        EXPECT_FALSE(MWAboutViewController::openURL(QLatin1String(address))) << address;
    // Each of the six rejected addresses is expected to log the message once, so six in all.
    EXPECT_EQ(log.count(QStringLiteral("only https pages are opened")), 6);
}

TEST(PreferencesCommandsTest, AboutFromAHiddenWindowOpensThereWithoutAnimationAndPreferencesGoesBackToGeneral)
{
    MWPreferences preferences(
        TestEnvironment::makeFolder(QStringLiteral("commands")) + QStringLiteral("/A.conf"));
    // The commands object creates the window controller only when first needed.
    // preferencesWindowControllerCreated records each creation, and it must fire once in the whole
    // test.
    APPreferencesWindowCommands commands(&preferences, nullptr);
    QList<MWPreferencesWindowController *> created;
    QObject::connect(&commands, &APPreferencesWindowCommands::preferencesWindowControllerCreated, &commands,
        [&created](MWPreferencesWindowController *controller) { created << controller; });
    EXPECT_EQ(commands.preferencesWindowController(), nullptr) << "made on first need";

    // About from a hidden window opens straight onto About with no fade, and the window becomes
    // visible.
    commands.openAbout();
    MWPreferencesWindowController *controller = commands.preferencesWindowController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("About"));
    EXPECT_FALSE(controller->isFading());
    EXPECT_TRUE(controller->isWindowVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));

    commands.openPreferences();
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("General"));
    controller->openNotifications();
    // openPreferences() goes back to General, but with false it leaves the pane that is already
    // selected.
    commands.openPreferences(false);
    EXPECT_EQ(controller->selectedItemIdentifier(), QStringLiteral("Notifications")) << "left where it was";

    // A minimised window comes back.
    controller->window()->showMinimized();
    // A minimised window is restored, and the same controller is reused rather than a second one
    // being made.
    commands.openPreferences();
    EXPECT_TRUE(controller->isWindowVisible());
    EXPECT_EQ(commands.preferencesWindowController(), controller);
    EXPECT_EQ(created, QList<MWPreferencesWindowController *> {controller});
}

// The notifications pane in the app's style, light and dark: an unchecked
// box keeps its edge and a slider whose alert is off rests greyed.
// AMPORA_DOCS_DIR=docs renews its screenshots kept in the repository.
TEST_F(PreferencesWindow, TheNotificationsPaneReadsInBothSchemes)
{
    QApplication::setStyle(new MWControlStyle);
    controller->showWindow();
    // From its toolbar item, which comes a moment after the window.
    ASSERT_EVENTUALLY_TRUE(controller->notificationsItem(), 2000);
    controller->notificationsItem()->trigger();
    APNotificationsPreferencesViewController *pane = controller->notificationsViewController();
    ASSERT_NE(pane, nullptr);
    // Faded in.
    ASSERT_EVENTUALLY_TRUE(
        controller->currentView() == pane->view() && !pane->view()->graphicsEffect(), 5000);
    // Unchecking the box is expected to leave its slider disabled, which is the greyed state
    // checked below.
    pane->ui.chargingLevelButton->setChecked(false);
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window()->setPalette(mw_appearancePalette(dark));
        const QColor background = mw_appearancePalette(dark).color(QPalette::Window);
        const QImage shot = window()->grab().toImage();
        QCheckBox *box = pane->ui.chargingLevelButton;
        QStyleOptionButton option;
        option.initFrom(box);
        // The indicator's rectangle is found in the box's own coordinates and moved into window
        // coordinates to match the grabbed image.
        const QRect indicator = box->style()
                                    ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                                    .translated(box->mapTo(window(), QPoint(0, 0)));
        // The largest contrast of any indicator pixel against the window colour must reach 3.
        // Starting from 1 means that an indicator matching the background fails.
        double strongest = 1;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, STContrast::ratio(QColor(shot.pixel(x, y)), background));
        EXPECT_GE(strongest, 3.0) << "the unchecked box's edge";
        EXPECT_FALSE(pane->ui.chargingLevelSlider->isEnabled());
        const QString docs = qEnvironmentVariable("AMPORA_DOCS_DIR");
        // Screenshots are written only when AMPORA_DOCS_DIR is set, one file per scheme.
        if (!docs.isEmpty())
            shot.save(QDir(docs).filePath(QStringLiteral("preferences-notifications-%1.png")
                                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    }
}

// The pane bar's buttons draw no focus of their own: the one the keyboard is
// on is ringed, at 3 : 1 or more against the window in both schemes, and a
// click rings nothing. AMPORA_DOCS_DIR=docs renews the screenshots.
TEST_F(PreferencesWindow, ThePaneBarRingsTheKeyboardsButtonInBothSchemes)
{
    QApplication::setStyle(new MWControlStyle);
    controller->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    window()->activateWindow();
    ASSERT_EVENTUALLY_TRUE(window()->isActiveWindow() && controller->notificationsItem(), 2000);
    ASSERT_EVENTUALLY_TRUE(controller->ui.toolbar->widgetForAction(controller->notificationsItem()), 2000);
    QWidget *button = controller->ui.toolbar->widgetForAction(controller->notificationsItem());
    ASSERT_NE(button, nullptr);
    // The bar lays the new button out a moment later.
    ASSERT_EVENTUALLY_TRUE(button->isVisible(), 2000);
    MWFocusRing *ring = MWFocusRing::ringOf(button);
    ASSERT_NE(ring, nullptr);

    // By Tab from the pane: the bar is one of the stops.
    controller->generalView()->setFocus(Qt::OtherFocusReason);
    // Tab is pressed at most 20 times, so a button the focus chain never reaches fails the test
    // instead of looping forever.
    for (int i = 0; i < 20 && QApplication::focusWidget() != button; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_TRUE(ring->isVisible());
    // The ring is the button's rectangle in window coordinates, grown by outset on every side. A
    // 32×28 button at (100,4) with an outset of 3 gives a ring at (97,1), 38×34.
    EXPECT_EQ(ring->geometry(),
        QRect(button->mapTo(window(), QPoint(0, 0)), button->size())
            .adjusted(-MWFocusRing::outset, -MWFocusRing::outset, MWFocusRing::outset, MWFocusRing::outset));

    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        window()->setPalette(mw_appearancePalette(dark));
        const QColor background = mw_appearancePalette(dark).color(QPalette::Window);
        const QImage shot = window()->grab().toImage();
        // The ring's band outside the button.
        const QRect outer = ring->geometry();
        // Shrinking the ring by outset gives back the button's rectangle. Only the band between
        // the two is measured, and pixels outside the image are skipped.
        const QRect inner = outer.adjusted(
            MWFocusRing::outset, MWFocusRing::outset, -MWFocusRing::outset, -MWFocusRing::outset);
        double strongest = 1;
        for (int y = outer.top(); y <= outer.bottom(); ++y)
            for (int x = outer.left(); x <= outer.right(); ++x)
                if (!inner.contains(x, y) && shot.rect().contains(x, y))
                    strongest = std::max(strongest, STContrast::ratio(QColor(shot.pixel(x, y)), background));
        EXPECT_GE(strongest, 3.0) << "the ring against the window";
        const QString docs = qEnvironmentVariable("AMPORA_DOCS_DIR");
        if (!docs.isEmpty())
            shot.save(QDir(docs).filePath(QStringLiteral("preferences-focus-%1.png")
                                              .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))));
    }

    QWidget *general = controller->ui.toolbar->widgetForAction(controller->ui.actionGeneral);
    // A mouse click must leave both the previous ring and the clicked button's ring hidden.
    QTest::mouseClick(general, Qt::LeftButton);
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(MWFocusRing::ringOf(general)->isVisible()) << "a click is no keyboard focus";
}
