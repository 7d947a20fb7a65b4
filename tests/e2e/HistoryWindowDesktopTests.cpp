// The history window on a real X display (Xvfb) under openbox, following a
// desktop whose settings portal switches between light and dark: the real
// pointer over a bar opens the popover, and the year page with the popover
// is the window's screenshot (kept in docs/).
#include "APChartPopoverViewController.h"
#include "APChartWindowController.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "FakeSettingsPortal.h"
#include "MWFocusRing.h"
#include "MWPopover.h"
#include "MWStackedBarGraph.h"
#include "PLAppearance.h"
#include "PollUntil.h"
#include "PrivateBus.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 20000;

APSnapshot snapshot(double date, bool connected, bool charging, bool full)
{
    APSnapshot s;
    s.date = date;
    s.chargeLevel = full ? 100.0 : 60.0;
    s.isConnectedToPowerSource = connected;
    s.isCharging = charging;
    s.isFullyCharged = full;
    return s;
}

// This year so far: mornings on battery, a charge, time on the adapter, an
// evening on battery that grows longer in the winter months.
std::unique_ptr<APSnapshotStore> makeYearStore()
{
    auto store = std::make_unique<APSnapshotStore>(
        TestEnvironment::makeFolder(QStringLiteral("year")) + QStringLiteral("/Ampora.sqlite"),
        APSnapshotStore::OpenMode::CreateIfMissing);
    const QDate today = QDate::currentDate();
    for (QDate day(today.year(), 1, 1); day <= today; day = day.addDays(1)) {
        if (day.dayOfWeek() == 7)
            continue;
        const double midnight = double(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()) / 1000.0;
        const int winter = std::abs(day.month() - 7);
        auto run = [&](int fromMinute, int minutes, bool connected, bool charging, bool full) {
            for (int i = 0; i < minutes; ++i)
                store->save(snapshot(midnight + (fromMinute + i) * 60.0 + 2, connected, charging, full));
        };
        run(8 * 60, 120 + winter * 6, false, false, false);
        run(11 * 60, 50 + day.day() % 5 * 6, true, true, false);
        run(12 * 60, 90 + (12 - winter) * 5, true, false, true);
        run(20 * 60, 30 + winter * 8, false, false, false);
    }
    store->waitForPendingSaves();
    return store;
}

// The window manager has taken the screen over: it has set the work area.
bool windowManagerManages()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    xprop.waitForFinished(10000);
    return xprop.readAllStandardOutput().contains(" = ");
}

// What the window shows has reached the X server, for a screenshot.
void drawn(QWidget *window)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

class HistoryWindowDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AMPORA_SKIP_WITHOUT_TOOL(
            !qEnvironmentVariableIsEmpty("DISPLAY"), "an X display (run under xvfb-run)");
        windowManager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(windowManager.waitForStarted());
        ASSERT_EVENTUALLY_TRUE(windowManagerManages(), kTimeoutMs);
        ASSERT_TRUE(bus.isRunning());
        settings = std::make_unique<FakeSettingsPortal>(bus, 2);
        appearance = std::make_unique<PLAppearance>(bus.connect(QStringLiteral("ampora")));
    }

    void TearDown() override
    {
        controller.reset();
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.terminate();
            windowManager.waitForFinished(5000);
        }
    }

    void setScheme(uint scheme) { settings->setScheme(scheme); }

    // The window's area (with its frame) and the popover, saved as `name`.
    void screenshot(const QString &name)
    {
        QWidget *window = controller->window();
        QRect area = window->frameGeometry().adjusted(-12, -12, 12, 12);
        area = area.united(controller->chartPopover()->geometry().adjusted(-12, -12, 12, 12));
        // AMPORA_SCREENSHOT_DIR=docs renews the screenshots kept in the repository.
        const QString docs = qEnvironmentVariableIsEmpty("AMPORA_SCREENSHOT_DIR")
            ? TestEnvironment::makeFolder(QStringLiteral("screenshots"))
            : QDir(QStringLiteral(AMPORA_SOURCE_DIR))
                  .absoluteFilePath(qEnvironmentVariable("AMPORA_SCREENSHOT_DIR"));
        QDir().mkpath(docs);
        EXPECT_TRUE(run(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                QStringLiteral("%1x%2+%3+%4")
                    .arg(area.width())
                    .arg(area.height())
                    .arg(area.x())
                    .arg(area.y()),
                QStringLiteral("+repage"), docs + QLatin1Char('/') + name}))
            << name.toStdString();
    }

    QProcess windowManager;
    PrivateBus bus;
    std::unique_ptr<FakeSettingsPortal> settings;
    std::unique_ptr<PLAppearance> appearance;
    std::unique_ptr<APChartWindowController> controller;
};

} // namespace

TEST_F(HistoryWindowDesktopTest, YearPageWithTheHoverPopoverInLightAndDark)
{
    const std::unique_ptr<APSnapshotStore> store = makeYearStore();
    controller = MWWindowController::controller<APChartWindowController>();
    controller->setSnapshotCalculator(std::make_shared<APSnapshotCalculator>(store.get()));
    controller->setAppearance(appearance.get());
    QSignalSpy results(controller.get(), &APChartWindowController::resultsDidChange);
    QWidget *window = controller->window();
    window->resize(700, 440);
    window->move(60, 60);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EVENTUALLY_TRUE(!results.isEmpty(), kTimeoutMs);
    EXPECT_GE(controller->ui.graphView->numberOfBars(), 28) << "the month page opens first";

    // The bars at their full height at once, for the pointer and the
    // pictures (their growth is the graph's own tests' matter).
    MWStackedBarGraph *graph = controller->ui.graphView;
    graph->setAnimated(false);
    results.clear();
    controller->selectSegment(APHistoryPage::Year);
    ASSERT_EVENTUALLY_TRUE(!results.isEmpty(), kTimeoutMs);
    ASSERT_EQ(graph->numberOfBars(), 12);

    // The real pointer onto the lowest segment of March.
    const QRectF march = graph->rectForBarAtIndex(2);
    const QPoint target = graph->mapToGlobal(QPointF(march.center().x(), march.bottom() - 8).toPoint());
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())}));
    ASSERT_EVENTUALLY_TRUE(controller->chartPopover()->isVisible(), kTimeoutMs);
    Ui::APChartPopoverViewController &popover = controller->popoverViewController()->ui;
    EXPECT_TRUE(popover.batteryDetailLabel->text().startsWith(QStringLiteral("On Battery: ")));
    EXPECT_NE(popover.batteryDetailLabel->text(), QStringLiteral("On Battery: 0s"));
    EXPECT_TRUE(popover.batteryDetailLabel->font().bold()) << "the segment under the pointer";
    EXPECT_TRUE(popover.detailTitleLabel->text().startsWith(QStringLiteral("Mar ")));
    EXPECT_TRUE(popover.detailTitleLabel->text().endsWith(QStringLiteral(" recorded")));
    // March is tall: the popover goes beside it, level with its top, and
    // leaves the bar it describes in sight.
    const QRect marchOnScreen(graph->mapToGlobal(march.topLeft().toPoint()), march.size().toSize());
    const QRect shown = controller->chartPopover()->geometry();
    EXPECT_FALSE(shown.intersects(marchOnScreen));
    EXPECT_NEAR(shown.left(), marchOnScreen.right() + 7, 1);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(shown));

    ASSERT_FALSE(appearance->isDarkMode());
    drawn(window);
    drawn(controller->chartPopover());
    screenshot(QStringLiteral("history-window-light.png"));

    // The desktop turns dark while the window is open.
    setScheme(1);
    ASSERT_EVENTUALLY_TRUE(appearance->isDarkMode(), kTimeoutMs);
    EXPECT_LT(window->palette().color(QPalette::Window).lightness(), 100);
    EXPECT_GT(window->palette().color(QPalette::WindowText).lightness(), 180);
    EXPECT_LT(controller->chartPopover()->palette().color(QPalette::Window).lightness(), 100);
    EXPECT_LT(controller->backgroundColorForBarAtIndex(graph, 0)->lightness(), 100);
    // The popover stays over March.
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y() - 1)}));
    ASSERT_EVENTUALLY_TRUE(controller->chartPopover()->isVisible(), kTimeoutMs);
    drawn(window);
    drawn(controller->chartPopover());
    screenshot(QStringLiteral("history-window-dark.png"));

    // Leaving the graph closes the popover.
    ASSERT_TRUE(run(
        QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("5")}));
    ASSERT_EVENTUALLY_TRUE(!controller->chartPopover()->isVisible(), kTimeoutMs);
}

// The real keyboard alone: Tab reaches the segments, which ring the chosen
// one, and then the chart, which rings the bar it reads and shows that bar's
// details; both in light and dark (the pictures are kept in docs/).
TEST_F(HistoryWindowDesktopTest, KeyboardFocusRingsInLightAndDark)
{
    const std::unique_ptr<APSnapshotStore> store = makeYearStore();
    controller = MWWindowController::controller<APChartWindowController>();
    controller->setSnapshotCalculator(std::make_shared<APSnapshotCalculator>(store.get()));
    controller->setAppearance(appearance.get());
    QSignalSpy results(controller.get(), &APChartWindowController::resultsDidChange);
    QWidget *window = controller->window();
    window->resize(700, 440);
    window->move(60, 60);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EVENTUALLY_TRUE(!results.isEmpty(), kTimeoutMs);
    MWStackedBarGraph *graph = controller->ui.graphView;
    graph->setAnimated(false);
    ASSERT_EVENTUALLY_TRUE(window->isActiveWindow(), kTimeoutMs);
    auto key = [](const char *keys) {
        return run(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
    };

    results.clear();
    ASSERT_TRUE(key("ctrl+4"));
    ASSERT_EVENTUALLY_TRUE(
        controller->selectedSegment() == APHistoryPage::Year && !results.isEmpty(), kTimeoutMs);
    ASSERT_EQ(graph->numberOfBars(), 12);
    QWidget *year = controller->ui.yearSegment;
    for (int i = 0; i < 8 && QApplication::focusWidget() != year; ++i) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_TRUE(key("Tab"));
        ASSERT_EVENTUALLY_TRUE(QApplication::focusWidget() != before, kTimeoutMs);
    }
    ASSERT_EQ(QApplication::focusWidget(), year);
    ASSERT_TRUE(MWFocusRing::ringOf(year)->isVisible());
    ASSERT_FALSE(appearance->isDarkMode());
    drawn(window);
    screenshot(QStringLiteral("history-focus-segment-light.png"));

    // On to the chart: the newest month is read, its details show.
    for (int i = 0; i < 8 && QApplication::focusWidget() != graph; ++i) {
        QWidget *before = QApplication::focusWidget();
        ASSERT_TRUE(key("Tab"));
        ASSERT_EVENTUALLY_TRUE(QApplication::focusWidget() != before, kTimeoutMs);
    }
    ASSERT_EQ(QApplication::focusWidget(), graph);
    ASSERT_TRUE(graph->keyboardBar().has_value());
    const int newest = *graph->keyboardBar();
    ASSERT_TRUE(key("Left"));
    ASSERT_EVENTUALLY_TRUE(graph->keyboardBar() == newest - 1, kTimeoutMs);
    EXPECT_EQ(controller->page(), 0);
    ASSERT_EVENTUALLY_TRUE(controller->chartPopover()->isVisible(), kTimeoutMs);
    EXPECT_TRUE(controller->popoverViewController()->ui.batteryDetailLabel->text().startsWith(
        QStringLiteral("On Battery: ")));
    drawn(window);
    drawn(controller->chartPopover());
    screenshot(QStringLiteral("history-focus-chart-light.png"));

    setScheme(1);
    ASSERT_EVENTUALLY_TRUE(appearance->isDarkMode(), kTimeoutMs);
    EXPECT_EQ(QApplication::focusWidget(), graph);
    drawn(window);
    drawn(controller->chartPopover());
    screenshot(QStringLiteral("history-focus-chart-dark.png"));
    ASSERT_TRUE(key("shift+Tab"));
    ASSERT_TRUE(key("shift+Tab"));
    ASSERT_TRUE(key("shift+Tab"));
    ASSERT_EVENTUALLY_TRUE(QApplication::focusWidget() == year, kTimeoutMs);
    ASSERT_EVENTUALLY_TRUE(!controller->chartPopover()->isVisible(), kTimeoutMs);
    ASSERT_TRUE(MWFocusRing::ringOf(year)->isVisible());
    drawn(window);
    screenshot(QStringLiteral("history-focus-segment-dark.png"));
}
