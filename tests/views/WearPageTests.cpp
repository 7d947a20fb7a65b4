// The "Wear" segment of the power history window, offscreen, on a real
// store of three years: what it shows, what it hides, the keyboard and the
// popover. With AMPORA_DOCS_DIR set it also leaves the window's screenshots there.
#include "APChartWindowController.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "APWearGraphView.h"
#include "APWearPage.h"
#include "MWPopover.h"
#include "PLAppearance.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A generous limit for polls that wait on the store's background work and on window events.
constexpr int kTimeoutMs = 20000;

// Three years of a battery that loses about half a point of health a month,
// with the month-to-month wobble real firmware reports.
std::unique_ptr<APSnapshotStore> makeThreeYearStore()
{
    // The database lives in a fresh test folder and is created because it does not exist yet.
    auto store = std::make_unique<APSnapshotStore>(
        TestEnvironment::makeFolder(QStringLiteral("wear")) + QStringLiteral("/Ampora.sqlite"),
        APSnapshotStore::OpenMode::CreateIfMissing);
    QDate month(2023, 10, 1);
    for (int i = 0; i < 36; ++i, month = month.addMonths(1)) {
        // Health starts at 99 and falls 0.45 a month. The term (i*7)%5 cycles through 0, 2, 4, 1,
        // 3, adding 0 to 1.2 points of wobble: i = 1 gives 99 - 0.45 + 0.6 = 99.15.
        const double health = 99.0 - 0.45 * i + ((i * 7) % 5) * 0.3;
        // A snapshot every other day at 09:00 gives 15 or 16 readings per month.
        for (int day = 1; day <= month.daysInMonth(); day += 2) {
            APSnapshot s;
            s.date
                = double(QDateTime(QDate(month.year(), month.month(), day), QTime(9, 0)).toMSecsSinceEpoch())
                / 1000.0;
            s.chargeLevel = 57;
            s.isConnectedToPowerSource = false;
            s.isCharging = false;
            s.isFullyCharged = false;
            s.maxCapacity = 5200;
            // The maximum charge is that month's health share of the 5200 design capacity.
            s.maxCharge = quint64(5200.0 * health / 100.0);
            // Cycles climb 14 per month plus half the day of the month, so they keep rising
            // through every month.
            s.cycles = quint64(i * 14 + day / 2);
            store->save(s);
        }
    }
    // Without this wait the calculator could read a store that lacks some of the 36 months.
    store->waitForPendingSaves();
    return store;
}

QPalette paletteOfLightness(bool dark)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1d, 0x1d, 0x1d));
    return palette;
}

void saveScreenshot(QWidget *window, const QString &name)
{
    // Screenshots are taken only when the variable names a folder; otherwise the test runs without
    // side effects.
    const QString folder = qEnvironmentVariable("AMPORA_DOCS_DIR");
    if (folder.isEmpty())
        return;
    QImage image = window->grab().toImage();
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name)) << qPrintable(name);
}

} // namespace

TEST(WearPage, TheWearSegmentShowsHealthByMonthInPlaceOfTheBars)
{
    const std::unique_ptr<APSnapshotStore> store = makeThreeYearStore();
    // No portal here: the appearance follows the application's palette.
    PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
    auto controller = MWWindowController::controller<APChartWindowController>();
    controller->setSnapshotCalculator(std::make_shared<APSnapshotCalculator>(store.get()));
    controller->setAppearance(&appearance);
    QWidget *window = controller->window();
    window->resize(700, 440);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    APWearPage *wear = controller->wearPage();
    ASSERT_NE(wear, nullptr);
    EXPECT_FALSE(controller->ui.wearPage->isVisible());
    // Key 5 switches to the wear segment.
    QTest::keyClick(window, Qt::Key_5);
    EXPECT_TRUE(controller->isShowingWear());
    // The report is built asynchronously, so the page is polled until it has one.
    ASSERT_TRUE(pollUntil([&] { return wear->hasReport(); }, kTimeoutMs));
    EXPECT_TRUE(controller->ui.wearPage->isVisible());
    // The bar chart and its paging controls must all hide while wear is shown.
    for (QWidget *hidden : {controller->ui.chartArea, static_cast<QWidget *>(controller->ui.prevButton),
             static_cast<QWidget *>(controller->ui.nextButton),
             static_cast<QWidget *>(controller->ui.dateRangeLabel),
             static_cast<QWidget *>(controller->ui.totalBatteryLabel)})
        EXPECT_FALSE(hidden->isVisible()) << qPrintable(hidden->objectName());

    const APWearReport &report = wear->report();
    ASSERT_EQ(report.points.size(), 36);
    EXPECT_EQ(report.points.first().monthText(), QStringLiteral("2023-10"));
    ASSERT_TRUE(report.forecast.monthIndex.has_value());
    EXPECT_EQ(wear->summaryLabel()->text(), APWearGraphView::describe(report.forecast));
    EXPECT_TRUE(wear->summaryLabel()->text().startsWith(QStringLiteral("Losing ")));

    // Left picks the newest month; its figures show in the popover.
    QTest::keyClick(window, Qt::Key_Left);
    // With nothing picked yet, the first Left jumps to the newest month, index 35 of 36.
    EXPECT_EQ(wear->graphView()->highlightedPoint(), std::optional<qsizetype>(35));
    ASSERT_TRUE(pollUntil([&] { return wear->popover()->isVisible(); }, kTimeoutMs));
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(wear->graphView()->highlightedPoint(), std::optional<qsizetype>(34));
    // The page index stays 0, showing the arrow keys went to the graph.
    EXPECT_EQ(controller->page(), 0) << "the arrows page through months, not history pages";
    saveScreenshot(window, QStringLiteral("history-wear-light.png"));

    QApplication::setPalette(paletteOfLightness(true));
    // The new palette reaches the window through events, so the test waits until its window colour
    // turns dark.
    ASSERT_TRUE(
        pollUntil([&] { return window->palette().color(QPalette::Window).lightness() < 100; }, kTimeoutMs));
    EXPECT_GT(wear->graphView()->palette().color(QPalette::WindowText).lightness(), 180);
    saveScreenshot(window, QStringLiteral("history-wear-dark.png"));
    QApplication::setPalette(paletteOfLightness(false));

    // Back to the bars: the wear page and its popover make way.
    controller->selectSegment(APHistoryPage::Month);
    EXPECT_FALSE(controller->isShowingWear());
    EXPECT_FALSE(controller->ui.wearPage->isVisible());
    EXPECT_FALSE(wear->popover()->isVisible());
    EXPECT_TRUE(controller->ui.chartArea->isVisible());
    EXPECT_TRUE(controller->ui.prevButton->isVisible());
    window->close();
}
