/*
 * Tests for the General preferences pane, driven through a real window with mouse clicks on its
 * switches. Each test gets its own config file and starts without an autostart entry. Checks go
 * through three views at once: the switches on screen, the MWPreferences object, and the INI file
 * itself, read back with a separate QSettings. The open() helper must be called before any check,
 * and it can be called again to rebuild the pane on a new MWPreferences.
 */
#include "DDSwitchView.h"
#include "DMGeneralPreferencesViewController.h"
#include "LogCapture.h"
#include "MWPreferences.h"
#include "PLBundle.h"
#include "PLXdgAutostart.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
class GeneralPane : public ::testing::Test
{
protected:
    // Each test gets a fresh config path. The helper's autostart entry is deleted so the
    // start-at-login tests begin with no file left by an earlier test.
    void SetUp() override
    {
        path = TestEnvironment::makeFolder(QStringLiteral("general")) + QStringLiteral("/Ampora.conf");
        QFile::remove(PLXdgAutostart::entryPath(QString::fromLatin1(PLBundle::helperIdentifier)));
    }

    // The pane is destroyed before its MWPreferences is replaced, because the pane was built on
    // the old preferences pointer. The view is then parented to a shown window so clicks reach it
    // and keep-above has a window to act on.
    void open()
    {
        pane.reset();
        preferences = std::make_unique<MWPreferences>(path);
        pane = MWViewController::controller<DMGeneralPreferencesViewController>(preferences.get());
        window = std::make_unique<QWidget>();
        pane->view()->setParent(window.get());
        pane->setWindow(window.get());
        pane->updateUI();
        window->show();
    }

    // Opens the file again on each call, so the result is what is on disk rather than what
    // MWPreferences holds. Booleans come back as the strings "true" and "false".
    QString stored(const char *key) const
    {
        return QSettings(path, QSettings::IniFormat).value(QLatin1String(key)).toString();
    }

    // A click as the user makes it.
    static void click(DDSwitchView *control)
    {
        // The click lands on the centre of the switch's own bounds, not the centre of the widget.
        QTest::mouseClick(
            control, Qt::LeftButton, Qt::NoModifier, control->switchBounds().center().toPoint());
    }

    // Once the window is shown, its flags live on the native window handle, so that handle is
    // checked when it exists. Otherwise the widget's flags are checked.
    bool windowFloats() const
    {
        return window->windowHandle() ? window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint)
                                      : window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    }

    QString path;
    std::unique_ptr<MWPreferences> preferences;
    std::unique_ptr<QWidget> window;
    // This is declared last so it is destroyed first, before the window it sits in and the
    // preferences it reads.
    std::unique_ptr<DMGeneralPreferencesViewController> pane;
};

// The actions a consistency case can take, applied in order after the pane opens.
enum class Step { BackgroundOn, BackgroundOff, KeepAboveOn, KeepAboveOff, ToggleAnchored };

// The values stored before opening, the steps taken, and the expected end state of both switches
// and of the keep-above switch's enabled flag.
struct ConsistencyCase
{
    const char *name;
    bool storedBackground;
    bool storedKeepAbove;
    QList<Step> steps;
    bool background, keepAbove, keepAboveEnabled;
};
} // namespace

TEST_F(GeneralPane, BackgroundAndKeepAboveStayConsistentInEitherOrderAndOnDisk)
{
    // In these cases, turning background off leaves keep-above off and disabled. Anchoring the
    // window turns keep-above on even though it was stored off.
    const ConsistencyCase cases[] = {
        {"keep-above on, then background off", true, false, {Step::KeepAboveOn, Step::BackgroundOff}, false,
            false, false},
        {"background off while keep-above was stored on", false, true, {Step::BackgroundOff}, false, false,
            false},
        {"background on leaves keep-above off but usable", false, false, {Step::BackgroundOn}, true, false,
            true},
        {"background on, then keep-above on", false, false, {Step::BackgroundOn, Step::KeepAboveOn}, true,
            true, true},
        {"keep-above on, then off again", true, false, {Step::KeepAboveOn, Step::KeepAboveOff}, true, false,
            true},
        {"the window's anchor turns keep-above on", true, false, {Step::ToggleAnchored}, true, true, true},
    };
    for (const ConsistencyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The seed writer lives in its own scope, so its destructor writes the file before open()
        // reads it.
        QFile::remove(path);
        {
            QSettings seed(path, QSettings::IniFormat);
            seed.setValue(QStringLiteral("BackgroundApp"), c.storedBackground);
            seed.setValue(QStringLiteral("ShouldKeepAbove"), c.storedKeepAbove);
        }
        open();
        for (const Step step : c.steps) {
            switch (step) {
            case Step::BackgroundOn:
            case Step::BackgroundOff:
                // The switch must start opposite to the step's target, so that the click is a real
                // change and not a no-op.
                ASSERT_NE(pane->ui.backgroundSwitch->isOn(), step == Step::BackgroundOn);
                click(pane->ui.backgroundSwitch);
                break;
            case Step::KeepAboveOn:
            case Step::KeepAboveOff:
                ASSERT_NE(pane->ui.keepAboveSwitch->isOn(), step == Step::KeepAboveOn);
                click(pane->ui.keepAboveSwitch);
                break;
            case Step::ToggleAnchored:
                // This changes the setting through the preferences object and not through the
                // pane, to test that the pane follows changes made elsewhere.
                preferences->toggleAnchored();
                break;
            }
        }
        EXPECT_EQ(pane->ui.backgroundSwitch->isOn(), c.background);
        EXPECT_EQ(pane->ui.keepAboveSwitch->isOn(), c.keepAbove);
        EXPECT_EQ(pane->ui.keepAboveSwitch->isEnabled(), c.keepAboveEnabled);
        // The real window flag has to agree with the switch, not only the stored value.
        EXPECT_EQ(windowFloats(), c.keepAbove);

        // What a restart reads.
        preferences.reset();
        // A new MWPreferences on the same file stands in for the next launch.
        MWPreferences reloaded(path);
        EXPECT_EQ(reloaded.isBackgroundApp(), c.background);
        EXPECT_EQ(reloaded.shouldKeepAbove(), c.keepAbove);
        EXPECT_EQ(stored("BackgroundApp") == QLatin1String("true"), c.background) << "the file itself";
        // Cleared before the next case's open() so no pane outlives the file it was built on.
        pane.reset();
    }
}

TEST_F(GeneralPane, EachSwitchAndThePopUpWriteTheirSettingAtOnce)
{
    open();
    struct Row
    {
        DDSwitchView *control;
        const char *key;
    };
    const Row rows[] = {
        {pane->ui.hideWindowSwitch, "kUserDefaultsHideAtStartup"},
        {pane->ui.showTimeRemainingSwitch, "ShowInMenuBar"},
        {pane->ui.redIconSwitch, "RedIcon"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.key);
        const bool before = row.control->isOn();
        click(row.control);
        // Each click is expected to write the flipped value to disk at once, with no delayed save.
        EXPECT_EQ(stored(row.key), before ? QStringLiteral("false") : QStringLiteral("true"));
    }

    EXPECT_EQ(pane->ui.redLabel->text(), QStringLiteral("Turn text &red when charge is below 5%"));
    pane->ui.menubarDropdown->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which is the user-pick signal, so the signal
    // is raised by hand.
    Q_EMIT pane->ui.menubarDropdown->activated(1);
    EXPECT_FALSE(preferences->usePercentages());
    EXPECT_EQ(stored("UsePercentages"), QStringLiteral("false"));
    // Index 1 switches the menu bar to time remaining, so the red-text label changes from percent
    // to minutes.
    EXPECT_EQ(
        pane->ui.redLabel->text(), QStringLiteral("Turn text &red when remaining time is below 5 mins"));
}

TEST_F(GeneralPane, TheTaskbarSwitchIsLockedForAMomentAfterAChange)
{
    open();
    DDSwitchView *dock = pane->ui.dockIconSwitch;
    ASSERT_FALSE(dock->isOn());
    click(dock);
    EXPECT_TRUE(preferences->showDockIcon());
    // Right after a change the switch is disabled, so the second click is ignored and the setting
    // stays on.
    EXPECT_FALSE(dock->isEnabled());
    click(dock);
    EXPECT_TRUE(preferences->showDockIcon()) << "the second click finds the switch disabled";
    // The lock lifts within three seconds, and only then does a click turn the taskbar icon off
    // again.
    ASSERT_EVENTUALLY_TRUE(dock->isEnabled(), 3000);
    click(dock);
    EXPECT_FALSE(preferences->showDockIcon());
}

TEST_F(GeneralPane, ShowingThePaneSetsTheSwitchesWithoutSliding)
{
    {
        QSettings seed(path, QSettings::IniFormat);
        seed.setValue(QStringLiteral("kUserDefaultsHideAtStartup"), true);
        seed.setValue(QStringLiteral("RedIcon"), false);
    }
    open();
    // Switches set while the pane appears must take their state directly, with no slide animation
    // running.
    pane->mw_viewWillAppear();
    for (DDSwitchView *control : pane->view()->findChildren<DDSwitchView *>())
        EXPECT_FALSE(control->isAnimating()) << qPrintable(control->objectName());
    EXPECT_TRUE(pane->ui.hideWindowSwitch->isOn());
    EXPECT_FALSE(pane->ui.redIconSwitch->isOn());
}

TEST_F(GeneralPane, StartAtLoginWritesAndRemovesTheAutostartEntryOfThisBundle)
{
    open();
    const QString entry = PLXdgAutostart::entryPath(QString::fromLatin1(PLBundle::helperIdentifier));
    click(pane->ui.startSwitch);
    ASSERT_TRUE(QFile::exists(entry));
    const QString text = QString::fromUtf8(TestEnvironment::readFile(entry));
    // The entry has to launch the helper by its absolute path.
    EXPECT_TRUE(text.contains(QFileInfo(PLBundle::helperExecutablePath()).absoluteFilePath()))
        << qPrintable(text);
    EXPECT_TRUE(pane->ui.startSwitch->isOn());
    EXPECT_EQ(stored("kUserDefaultsStartAtLogin"), QStringLiteral("true"));

    click(pane->ui.startSwitch);
    // Turning the switch off deletes the entry file, not only the setting.
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(stored("kUserDefaultsStartAtLogin"), QStringLiteral("false"));
}

TEST_F(GeneralPane, ARefusedAutostartEntryPutsTheSwitchAndTheSettingBack)
{
    // A file where the autostart folder should be: the entry cannot be written.
    const QString folder = PLXdgAutostart::autostartDirectory();
    QDir(folder).removeRecursively();
    // A plain file at the autostart folder's path makes creating the entry fail.
    ASSERT_TRUE(TestEnvironment::writeFile(folder, "not a folder"));
    LogCapture log;
    open();
    click(pane->ui.startSwitch);
    // On failure the switch, the preferences and the file are all put back to off, and a log line
    // is written.
    EXPECT_FALSE(pane->ui.startSwitch->isOn());
    EXPECT_FALSE(preferences->startAtLogin());
    EXPECT_EQ(stored("kUserDefaultsStartAtLogin"), QStringLiteral("false"));
    EXPECT_TRUE(log.contains(QStringLiteral("Could not add"))) << qPrintable(log.lines().join(u'\n'));
    // Removed so later tests can create the real folder.
    QFile::remove(folder);
}

TEST_F(GeneralPane, AChangeOfStartAtLoginElsewhereShowsInThePane)
{
    open();
    // Setting the preference directly, with no click, must update the switch.
    preferences->setStartAtLogin(true);
    EXPECT_TRUE(pane->ui.startSwitch->isOn());
    preferences->setStartAtLogin(false);
    EXPECT_FALSE(pane->ui.startSwitch->isOn());
}
