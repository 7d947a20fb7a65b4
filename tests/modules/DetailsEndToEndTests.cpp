/*
 * Drives the module list end to end in a private X display. A fake sysfs tree feeds a sysfs
 * power-source reader, which feeds the battery model and the one-second power sampler, and the
 * list's details and chart modules show what the sampler takes. The test first lets the sampler
 * take at least five rising samples on battery and checks the table, the graph and its scale label
 * against them. It then plugs in the adapter and checks that the graph pauses with its samples
 * kept. main starts the display and a window manager before QApplication is built, because Qt
 * picks its platform then.
 */
#include "APBattery.h"
#include "APChartModule.h"
#include "APDetailsModule.h"
#include "APModuleListViewController.h"
#include "APPowerUsageSampler.h"
#include "DesktopSession.h"
#include "FakePowerSupply.h"
#include "MWAppearancePalette.h"
#include "MWLineGraphView.h"
#include "MWNotificationCenter.h"
#include "PLSysfsPowerSources.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>
#include <memory>

// The details table and the live graph in a real X session (Xvfb and
// openbox), on a fake battery whose current changes every second, with the
// real one-second sampler. Set AMPORA_SCREENSHOTS_DIR to keep the window's
// pictures, light and dark.
namespace {
// Created in main before any test runs. Null, or a display that did not start, fails the test's
// first assertion.
std::unique_ptr<PrivateDisplay> display;
// Set only when the display started; main terminates it after the tests and before the display is
// reset.
std::unique_ptr<QProcess> windowManager;

// Index of the newest sample, so samples().at(kLast - i) is the sample taken i beats earlier.
constexpr int kLast = APPowerUsageSamples::count - 1;
// Row of the details table that holds the amperage, read from column 1.
constexpr int kAmperageRow = 6;

// Does nothing when AMPORA_SCREENSHOTS_DIR is unset or empty; otherwise creates the folder on
// demand and fails the test if the picture cannot be saved.
void keepScreenshot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("AMPORA_SCREENSHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + QLatin1Char('/') + name)) << name.toStdString();
}
} // namespace

TEST(DetailsEndToEnd, TheTableAndTheGraphFollowALiveBattery)
{
    ASSERT_TRUE(display && display->isRunning()) << "Xvfb is needed";
    FakePowerSupply fake;
    fake.addLaptop(false);
    // The raw pointer is taken before ownership moves into the battery, so the test can still
    // force a recheck after plugging in.
    auto owned = std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr);
    PLSysfsPowerSources *sources = owned.get();
    APBattery battery(std::move(owned));
    APPowerUsageSampler sampler(&battery);
    MWNotificationCenter center;

    // A new current after every sample, each larger than the one before,
    // so that every one-second sample reads a value of its own however
    // late a loaded machine runs the timers.
    qint64 written = 1'100'000;
    // Each call raises the written current by 50,000 µA: the first write gives 1,150,000, and
    // every later sample reads a larger value.
    const auto writeCurrent = [&] {
        written += 50'000;
        fake.setAttribute(QStringLiteral("BAT0"), QStringLiteral("current_now"), QString::number(written));
    };
    writeCurrent();
    // Rewriting after each didSample keeps every sample distinct; the connection is dropped once
    // enough samples are in, so later values stay fixed for the comparisons.
    QMetaObject::Connection changer
        = QObject::connect(&sampler, &APPowerUsageSampler::didSample, &sampler, writeCurrent);

    auto list = MWViewController::controller<APModuleListViewController>(
        APModuleContext {&battery, nullptr, &center, &sampler});
    QWidget window;
    window.setWindowTitle(QStringLiteral("Ampora"));
    window.setPalette(mw_appearancePalette(false));
    list->view()->setParent(&window);
    list->view()->resize(300, 10);
    list->updateModules();
    // updateModules lays out the list at the 300 px width, and the window takes the height that
    // results.
    window.resize(300, list->view()->height());
    window.show();
    auto *details = list->module<APDetailsModule>();
    auto *chart = list->module<APChartModule>();
    ASSERT_TRUE(details && chart);
    EXPECT_TRUE(sampler.isRunning()) << "the modules start the one-second beat";

    // Waits up to nine seconds for five one-second samples.
    ASSERT_EVENTUALLY_TRUE(chart->samples().taken() >= 5, 9000);
    QObject::disconnect(changer);
    const int taken = chart->samples().taken();
    ASSERT_LT(taken, 60) << "a test that ran for a minute says nothing of the one-second beat";
    const double latest = chart->samples().at(kLast);
    // The table shows the newest sample in whole milliamps, with a minus sign because the battery
    // is discharging.
    EXPECT_EQ(details->tableView(1, kAmperageRow), QStringLiteral("-%1 mA").arg(qint64(latest)));
    // Every sample must exceed the one before it, which proves that no two beats read the same
    // written value.
    for (int i = 1; i < taken; ++i)
        EXPECT_LT(chart->samples().at(kLast - i), chart->samples().at(kLast - i + 1)) << i;
    // The oldest sample comes from at least 1,150,000 µA, so it reads 1,150 mA or more, above this
    // floor.
    EXPECT_GE(chart->samples().at(kLast - taken + 1), 1100);
    // The slot just before the oldest sample still holds the placeholder, so the buffer held
    // nothing before this run.
    EXPECT_EQ(chart->samples().at(kLast - taken), APPowerUsageSamples::placeholder);
    EXPECT_EQ(chart->ui.maxLabel->text(), chart->samples().topText());
    EXPECT_TRUE(chart->graphView()->isVisible());
    keepScreenshot(window, QStringLiteral("main-window-details-light.png"));

    window.setPalette(mw_appearancePalette(true));
    // Lets the palette change repaint the window before the dark picture is taken.
    QApplication::processEvents();
    keepScreenshot(window, QStringLiteral("main-window-details-dark.png"));

    // Plugged in: the next tick pauses the graph and keeps its samples.
    fake.setAdapterOnline(true);
    fake.setStatus(QStringLiteral("Charging"));
    // Rechecking at once puts "---" in the table straight away; the chart pauses only on the
    // sampler's next tick.
    sources->recheck();
    const int takenOnBattery = chart->samples().taken();
    const double lastOnBattery = chart->samples().at(kLast);
    EXPECT_EQ(details->tableView(1, kAmperageRow), QStringLiteral("---"));
    ASSERT_EVENTUALLY_TRUE(chart->isPaused(), 3000);
    EXPECT_TRUE(chart->ui.pausedLabel->isVisible());
    EXPECT_FALSE(chart->graphView()->isVisible());
    // The sampler takes nothing while the adapter is online, so both the count and the newest
    // value stay as they were on battery.
    EXPECT_EQ(chart->samples().taken(), takenOnBattery) << "no sample on the adapter";
    EXPECT_EQ(chart->samples().at(kLast), lastOnBattery);
    keepScreenshot(window, QStringLiteral("main-window-details-paused-dark.png"));
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Gives the run a private home folder before anything reads settings.
    TestEnvironment::installPrivateHome();
    // A display of its own, with a window manager, before Qt looks for one.
    display = std::make_unique<PrivateDisplay>();
    // Without a display the environment is left alone, and the test fails on its first assertion.
    if (display->isRunning()) {
        qputenv("DISPLAY", display->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        windowManager = std::make_unique<QProcess>();
        windowManager->start(QStringLiteral("openbox"), {});
        // Waits up to five seconds for openbox to start; the tests run whether or not it started.
        windowManager->waitForStarted(5000);
    }
    int result = 0;
    {
        // Scoped so that the application is destroyed before the window manager and the display
        // are stopped.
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
