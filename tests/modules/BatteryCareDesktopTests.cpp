/*
 * Tests battery care end to end in a real X session. main() starts a PrivateDisplay and an openbox
 * window manager and points DISPLAY and the xcb platform at them before it creates QApplication
 * and runs the tests. Each test gets a FakePowerSupply laptop whose BAT0 has end and start
 * thresholds and a charge behaviour, read into an APBattery through PLSysfsPowerSources. One test
 * checks the Health row and the charge-bar marker. The other drives the General pane through the
 * helper named by AMPORA_CHARGE_LIMIT_HELPER, first one that refuses and then one that writes the
 * threshold file.
 */
#include "APBattery.h"
#include "APChargeLimitKeeper.h"
#include "APCurrentChargeModule.h"
#include "APHealthModule.h"
#include "APModuleListViewController.h"
#include "DDSwitchView.h"
#include "DMGeneralPreferencesViewController.h"
#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "MWAppearancePalette.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "NotificationTestSupport.h"
#include "PLChargeLimit.h"
#include "PLSysfsPowerSources.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Battery care as the user meets it, in a real X session (Xvfb and openbox)
// on a fake battery whose firmware has charge thresholds: the Health
// module's row, the mark on the charge bar, and the General pane's section
// with a stand-in for the privileged helper that refuses, then sets. Set
// AMPORA_SCREENSHOTS_DIR to keep the pictures, light and dark.
namespace {
// Created in main before QApplication and reset after it is destroyed, so the display and window
// manager outlive every widget.
std::unique_ptr<PrivateDisplay> display;
std::unique_ptr<QProcess> windowManager;

// The default rect, with size -1 by -1, grabs the whole widget. Without the variable nothing is
// saved and the test still passes; a failed save is only a non-fatal expectation.
void keepScreenshot(
    QWidget &window, const QString &name, const QRect &area = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    const QString folder = qEnvironmentVariable("AMPORA_SCREENSHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab(area).save(folder + QLatin1Char('/') + name)) << name.toStdString();
}

// A stand-in for the helper: `body` runs with the battery and the limit as $1 and $2.
QString writeStandIn(const QTemporaryDir &folder, const QString &name, const QString &body)
{
    // The path is returned even if the open fails; the expectation only records the failure.
    const QString path = folder.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write((QStringLiteral("#!/bin/sh\n") + body + QLatin1Char('\n')).toUtf8());
    // The owner execute bit is needed for the script to be run as the helper.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
}

class BatteryCare : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If Xvfb did not start, main leaves DISPLAY alone, so every test stops here.
        ASSERT_TRUE(display && display->isRunning()) << "Xvfb is needed";
        fake.addLaptop(true);
        fake.setStatus(QStringLiteral("Charging"));
        fake.setAttribute(
            QStringLiteral("BAT0"), QStringLiteral("charge_control_end_threshold"), QStringLiteral("80"));
        fake.setAttribute(
            QStringLiteral("BAT0"), QStringLiteral("charge_control_start_threshold"), QStringLiteral("75"));
        // In this sysfs list format, the bracketed word marks the behaviour currently selected.
        fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("charge_behaviour"),
            QStringLiteral("[auto] inhibit-charge force-discharge"));
        // The battery reads the fake tree under fake.root() as its sysfs.
        battery = std::make_unique<APBattery>(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
    }

    FakePowerSupply fake;
    std::unique_ptr<APBattery> battery;
};
} // namespace

TEST_F(BatteryCare, TheHealthModuleAndTheChargeBarShowTheLimit)
{
    MWNotificationCenter center;
    // Only the battery and the notification center are supplied; the other context slots are null.
    auto list = MWViewController::controller<APModuleListViewController>(
        APModuleContext {battery.get(), nullptr, &center, nullptr});
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ampora"));
    window.setPalette(mw_appearancePalette(false));
    list->view()->setParent(&window);
    // The list is given a width of 300 before the modules are laid out; after updateModules the
    // window takes the list's resulting height.
    list->view()->resize(300, 10);
    list->updateModules();
    window.resize(300, list->view()->height());
    window.show();
    auto *health = list->module<APHealthModule>();
    auto *charge = list->module<APCurrentChargeModule>();
    ASSERT_TRUE(health && charge);
    const QList<APValuesTableModel::Row> &rows = health->valuesArray();
    ASSERT_EQ(rows.size(), 5);
    // The end threshold of 80 shows as the fifth row and as a marker of 0.8, a fraction of a full
    // charge.
    EXPECT_EQ(rows[4],
        (APValuesTableModel::Row {QStringLiteral("Battery care"), QStringLiteral("On, stops at 80%")}));
    EXPECT_EQ(charge->ui.progressView->marker(), std::optional(0.8));
    EXPECT_TRUE(charge->ui.progressView->accessibleDescription().endsWith(QLatin1String("charge limit 80%")));
    // The charge and the Health module, down to the battery care row.
    const QWidget *healthView = health->view();
    // The grab area runs from the top of the window to the bottom of the Health view, mapped into
    // window coordinates.
    const QRect shown(0, 0, window.width(), healthView->mapTo(&window, QPoint(0, healthView->height())).y());
    keepScreenshot(window, QStringLiteral("main-window-battery-care-light.png"), shown);
    window.setPalette(mw_appearancePalette(true));
    // Processing events lets the palette change repaint before the second grab.
    QApplication::processEvents();
    keepScreenshot(window, QStringLiteral("main-window-battery-care-dark.png"), shown);

    // No limit: no mark, and the row says so.
    fake.setAttribute(
        QStringLiteral("BAT0"), QStringLiteral("charge_control_end_threshold"), QStringLiteral("100"));
    // update() rereads the fake tree. An end threshold of 100 counts as no limit, so the row reads
    // "Off" and the marker is cleared. value(4) yields an empty row if it is missing, so a short
    // list fails the comparison instead of crashing.
    battery->update();
    EXPECT_EQ(health->valuesArray().value(4).second, QStringLiteral("Off"));
    EXPECT_EQ(charge->ui.progressView->marker(), std::nullopt);
}

TEST_F(BatteryCare, TheGeneralPaneReportsARefusalAndShowsTheLimitSet)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // The refusing script writes to stderr and exits 126. In the setting script, %1 becomes
    // fake.root() before the shell runs, so $2 is written to that tree's
    // $1/charge_control_end_threshold, where the battery reads it back.
    const QString refusing = writeStandIn(
        scratch, QStringLiteral("refusing"), QStringLiteral("echo 'Not authorized' >&2; exit 126"));
    const QString setting = writeStandIn(scratch, QStringLiteral("setting"),
        QStringLiteral("echo \"$2\" > '%1/'\"$1\"/charge_control_end_threshold").arg(fake.root()));
    // The variable is swapped between the two attempts and the second succeeds, so the helper path
    // must be looked up on each apply.
    qputenv("AMPORA_CHARGE_LIMIT_HELPER", refusing.toLocal8Bit());

    MWPreferences preferences(
        TestEnvironment::makeFolder(QStringLiteral("care")) + QStringLiteral("/Ampora.conf"));
    MWUserNotificationCenter delivery(nullptr);
    // The presenter is moved into delivery; the raw pointer stays usable for inspection while
    // delivery lives.
    auto recorder = std::make_unique<RecordingPresenter>();
    RecordingPresenter *presented = recorder.get();
    delivery.setWindowPresenter(std::move(recorder));
    PLChargeLimit chargeLimit;
    APChargeLimitKeeper keeper(battery.get(), &preferences, &delivery, &chargeLimit);
    auto pane = MWViewController::controller<DMGeneralPreferencesViewController>(&preferences);
    // The keeper must be attached before updateUI, so the first refresh sees the battery's 80% and
    // enables the dropdown.
    pane->setChargeLimitKeeper(&keeper, battery.get());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ampora Preferences"));
    window.setPalette(mw_appearancePalette(false));
    pane->view()->setParent(&window);
    pane->setWindow(&window);
    pane->updateUI();
    window.resize(pane->view()->sizeHint());
    window.show();

    QComboBox *dropdown = pane->ui.chargeLimitDropdown;
    EXPECT_TRUE(dropdown->isEnabled());
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("80%"));
    EXPECT_EQ(dropdown->accessibleName(), QStringLiteral("Stop charging at"));
    EXPECT_EQ(pane->ui.chargeLimitAtLoginSwitch->accessibleName(), QStringLiteral("Apply at every login"));
    keepScreenshot(window, QStringLiteral("preferences-general-battery-care-light.png"));
    window.setPalette(mw_appearancePalette(true));
    // The pane is refreshed after the palette switch as well as repainted, so the dark screenshot
    // reflects updateUI's output.
    pane->updateUI();
    QApplication::processEvents();
    keepScreenshot(window, QStringLiteral("preferences-general-battery-care-dark.png"));

    // Refused: a line in the pane and a notification, and the firmware's value stays shown.
    dropdown->setCurrentIndex(dropdown->findText(QStringLiteral("70%")));
    // setCurrentIndex alone does not emit activated, which QComboBox emits only for user choices,
    // so the test emits it to act as one.
    Q_EMIT dropdown->activated(dropdown->currentIndex());
    const QString refusal
        = QStringLiteral("The charge limit was not changed: the system did not authorize it.");
    // The apply finishes asynchronously, so the test polls for up to ten seconds. After a refusal
    // the dropdown returns to the firmware's 80% and exactly one notification carries the same
    // text.
    ASSERT_EVENTUALLY_TRUE(pane->ui.chargeLimitNote->text() == refusal, 10000)
        << pane->ui.chargeLimitNote->text().toStdString();
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("80%"));
    ASSERT_EQ(presented->presented.size(), 1);
    EXPECT_EQ(presented->presented[0].informativeText(), refusal);

    // Allowed: the new limit is read back from the kernel's file.
    qputenv("AMPORA_CHARGE_LIMIT_HELPER", setting.toLocal8Bit());
    dropdown->setCurrentIndex(dropdown->findText(QStringLiteral("70%")));
    Q_EMIT dropdown->activated(dropdown->currentIndex());
    // Waiting for both conditions ensures the keeper has finished before the preferences and the
    // notification count are checked.
    ASSERT_EVENTUALLY_TRUE(battery->chargeLimit() == 70 && !keeper.isApplying(), 10000);
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("70%"));
    EXPECT_EQ(preferences.chargeLimit(), std::optional(70));
    EXPECT_EQ(presented->presented.size(), 1) << "no notification for a success";
    // Unset so the helper does not leak into later tests in the process.
    qunsetenv("AMPORA_CHARGE_LIMIT_HELPER");
}

// gtest strips its flags first, and the private home is installed before anything reads settings.
// The display must run before QApplication, because the xcb platform connects when it is
// constructed. The inner scope destroys the application before the window manager and the display
// stop.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::installPrivateHome();
    display = std::make_unique<PrivateDisplay>();
    if (display->isRunning()) {
        qputenv("DISPLAY", display->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        windowManager = std::make_unique<QProcess>();
        windowManager->start(QStringLiteral("openbox"), {});
        // The result of waiting up to five seconds is not checked; a missing openbox only leaves
        // windows undecorated.
        windowManager->waitForStarted(5000);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Ampora"));
        result = RUN_ALL_TESTS();
    }
    if (windowManager) {
        windowManager->terminate();
        windowManager->waitForFinished(5000);
    }
    windowManager.reset();
    display.reset();
    return result;
}
