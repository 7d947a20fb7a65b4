/*
 * Checks that the preferences window can be used without a mouse and through the accessibility
 * tree. Each test writes its preferences file in its own TestEnvironment folder, builds the window
 * controller on those preferences, and shows the window before checking anything. The panes are
 * opened either through the controller's open methods or by key presses. Checks run only after the
 * pane fade has ended, and the selected toolbar item is compared by its identifier string.
 */
#include "AccessibleTree.h"
#include "MWPreferences.h"
#include "MWPreferencesWindowController.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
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
    // Each entry pairs a pane's identifier with the member function that opens it. The identifier
    // is also the expected value of selectedItemIdentifier().
    const std::pair<const char *, void (MWPreferencesWindowController::*)()> panes[] = {
        {"General", &MWPreferencesWindowController::openGeneral},
        {"Notifications", &MWPreferencesWindowController::openNotifications},
        {"About", &MWPreferencesWindowController::openAbout},
    };
    for (const auto &[pane, open] : panes) {
        SCOPED_TRACE(pane);
        (controller.get()->*open)();
        EXPECT_EQ(controller->selectedItemIdentifier(), QLatin1String(pane));
        // The tree is read only after the fade ends, up to 3000 ms later, so it shows the pane as
        // it finally stands.
        ASSERT_TRUE(pollUntil([&] { return !controller->isFading(); }, 3000));
        QWidget *window = controller->window();
        EXPECT_FALSE(AccessibleTree::shownTexts(window).isEmpty());
        // Joining the list turns an empty list into "", and a failure prints every offending text,
        // one per line.
        EXPECT_EQ(AccessibleTree::unheardTexts(window).join(QLatin1Char('\n')).toStdString(), "");
        EXPECT_EQ(AccessibleTree::misnamedControls(window).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// With the keyboard alone: the pane bar takes focus, and Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDown and Ctrl+PgUp step through the panes from
// anywhere in the window, wrapping round.
TEST(PreferencesAccessibility, TheKeyboardReachesEveryPane)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("keys")) + QStringLiteral("/Ampora.conf");
    MWPreferences preferences(path);
    auto controller = MWWindowController::controller<MWPreferencesWindowController>(&preferences);
    controller->showWindow();
    QWidget *window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    // The Notifications toolbar item comes a moment after the window, so the test waits for it as
    // well as for activation.
    ASSERT_TRUE(pollUntil([&] { return window->isActiveWindow() && controller->notificationsItem(); }, 2000));
    ASSERT_TRUE(pollUntil(
        [&] { return controller->ui.toolbar->widgetForAction(controller->notificationsItem()); }, 2000));
    // Every pane button must accept Tab focus, or the keyboard could never land on the pane bar.
    for (QAction *item : controller->ui.toolbar->actions()) {
        QWidget *button = controller->ui.toolbar->widgetForAction(item);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << qPrintable(item->text());
    }

    // Traced from General: Ctrl+Tab goes to Notifications, Ctrl+PgDown to About, and Ctrl+Tab
    // wraps to General. Ctrl+Shift+Tab then wraps back to About, and two Ctrl+PgUp presses return
    // through Notifications to General.
    const struct
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *pane;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, "Notifications"},
        {Qt::Key_PageDown, Qt::ControlModifier, "About"},
        {Qt::Key_Tab, Qt::ControlModifier, "General"},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "About"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Notifications"},
        {Qt::Key_PageUp, Qt::ControlModifier, "General"},
    };
    for (const auto &step : steps) {
        // Each key goes to whichever widget holds focus, or to the window when none does, so the
        // shortcuts are proved to work from anywhere.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(target, Qt::Key(step.key), step.modifiers);
        // The selection is checked before the fade ends, because the selected item is expected to
        // change at once.
        EXPECT_EQ(controller->selectedItemIdentifier(), QLatin1String(step.pane));
        ASSERT_TRUE(pollUntil([&] { return !controller->isFading(); }, 3000));
        // After each step, focus is expected on the pane bar's button whose text is the pane's
        // name.
        const auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget());
        ASSERT_NE(button, nullptr) << "the keyboard is on the pane's button";
        EXPECT_EQ(button->text(), QLatin1String(step.pane));
    }
}

// Alt and a letter reach each control of the General and Notifications
// panes: a caption's access key focuses the control it labels, and no two
// captions of a pane share a key.
TEST(PreferencesAccessibility, AltAndALetterReachEachControl)
{
    const QString path = TestEnvironment::makeFolder(QStringLiteral("alt")) + QStringLiteral("/Ampora.conf");
    MWPreferences preferences(path);
    auto controller = MWWindowController::controller<MWPreferencesWindowController>(&preferences);
    controller->showWindow();
    QWidget *window = controller->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(pollUntil([&] { return window->isActiveWindow(); }, 2000));
    const std::pair<const char *, void (MWPreferencesWindowController::*)()> panes[] = {
        {"General", &MWPreferencesWindowController::openGeneral},
        {"Notifications", &MWPreferencesWindowController::openNotifications},
    };
    for (const auto &[pane, open] : panes) {
        SCOPED_TRACE(pane);
        (controller.get()->*open)();
        ASSERT_TRUE(pollUntil([&] { return !controller->isFading(); }, 3000));
        // Maps each access key to the caption that holds it. Labels and buttons share this map, so
        // a key used by both is caught.
        QHash<QKeySequence, QString> keys;
        int captions = 0;
        const auto labels = controller->currentView()->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            // Only visible labels with a buddy count as captions. Other labels label nothing that
            // the key could focus.
            if (!label->buddy() || !label->isVisibleTo(window))
                continue;
            ++captions;
            // The key comes from the & in the text, so "&Level" gives Alt+L, and a text without &
            // gives an empty sequence.
            const QKeySequence key = QKeySequence::mnemonic(label->text());
            EXPECT_FALSE(key.isEmpty()) << label->text().toStdString() << " has no access key";
            EXPECT_FALSE(keys.contains(key))
                << label->text().toStdString() << " shares its key with " << keys.value(key).toStdString();
            keys.insert(key, label->text());
            // A disabled buddy cannot take focus, so its key is only checked for clashes and is
            // not pressed.
            if (key.isEmpty() || !label->buddy()->isEnabled())
                continue;
            // Focus goes back to the window before each press, so the check shows that the key
            // itself moved focus.
            window->setFocus(Qt::OtherFocusReason);
            QTest::keySequence(window, key);
            EXPECT_EQ(QApplication::focusWidget(), label->buddy()) << label->text().toStdString();
        }
        EXPECT_GE(captions, 1);
        const auto buttons = controller->currentView()->findChildren<QAbstractButton *>();
        for (QAbstractButton *button : buttons) {
            // Buttons without text carry no key. Button keys are checked for presence and clashes
            // only and are never pressed.
            if (!button->isVisibleTo(window) || button->text().isEmpty())
                continue;
            const QKeySequence key = QKeySequence::mnemonic(button->text());
            EXPECT_FALSE(key.isEmpty()) << button->text().toStdString() << " has no access key";
            EXPECT_FALSE(keys.contains(key))
                << button->text().toStdString() << " shares its key with " << keys.value(key).toStdString();
            keys.insert(key, button->text());
        }
    }
}
