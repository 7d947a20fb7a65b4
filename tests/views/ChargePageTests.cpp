// The "Charge" segment of the power history window, offscreen, on a real
// store with a pinned clock: the line and its gaps, paging, the 24-hour and
// 7-day spans, the keyboard, the popover and what a screen reader hears.
// With AMPORA_DOCS_DIR set it also leaves the window's screenshots there.
#include "APChargeGraphView.h"
#include "APChargePage.h"
#include "APChartWindowController.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "AccessibleTree.h"
#include "MWPopover.h"
#include "PLAppearance.h"
#include "PLClock.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int kTimeoutMs = 20000;

double at(int day, int hour, int minute)
{
    return double(QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch()) / 1000.0;
}

// A day of use on 10 March 2026: unplugged at 8:00, asleep from 10:00 to
// 11:30, then charging. The evening before, and an hour that morning.
std::unique_ptr<APSnapshotStore> makeStore()
{
    auto store = std::make_unique<APSnapshotStore>(
        TestEnvironment::makeFolder(QStringLiteral("charge")) + QStringLiteral("/Ampora.sqlite"),
        APSnapshotStore::OpenMode::CreateIfMissing);
    auto add = [&](double start, int minutes, double charge, double perMinute, bool charging) {
        for (int i = 0; i < minutes; ++i) {
            APSnapshot s;
            s.date = start + 60.0 * i;
            s.chargeLevel = std::clamp(charge + perMinute * i, 0.0, 100.0);
            s.isCharging = charging;
            s.isConnectedToPowerSource = charging;
            s.isFullyCharged = false;
            store->save(s);
        }
    };
    add(at(9, 9, 0), 60, 80, -0.2, false);
    add(at(9, 18, 0), 240, 90, -0.15, false);
    add(at(10, 8, 0), 120, 95, -0.25, false);
    add(at(10, 11, 30), 170, 65, 0.3, true);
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
    const QString folder = qEnvironmentVariable("AMPORA_DOCS_DIR");
    if (folder.isEmpty())
        return;
    EXPECT_TRUE(window->grab().toImage().save(folder + QLatin1Char('/') + name)) << qPrintable(name);
}

} // namespace

TEST(ChargePage, TheChargeSegmentDrawsTheLevelWithItsGaps)
{
    PLClock::setFixedNow(at(10, 14, 20));
    const std::unique_ptr<APSnapshotStore> store = makeStore();
    PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
    auto controller = MWWindowController::controller<APChartWindowController>();
    controller->setSnapshotCalculator(std::make_shared<APSnapshotCalculator>(store.get()));
    controller->setAppearance(&appearance);
    QWidget *window = controller->window();
    window->resize(700, 440);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    APChargePage *charge = controller->chargePage();
    ASSERT_NE(charge, nullptr);
    QTest::keyClick(window, Qt::Key_6);
    ASSERT_TRUE(controller->isShowingCharge());
    ASSERT_TRUE(pollUntil([&] { return charge->hasPoints(); }, kTimeoutMs));
    EXPECT_TRUE(controller->ui.chargePage->isVisible());
    EXPECT_FALSE(controller->ui.chartArea->isVisible());
    EXPECT_FALSE(controller->ui.totalBatteryLabel->isVisible()) << "no totals for a line";
    EXPECT_TRUE(controller->ui.prevButton->isVisible()) << "the line pages like the bars";

    // The last 24 hours: the evening before, the morning, the charge after
    // the sleep; three lines with a gap between each.
    APChargeGraphView *graph = charge->graphView();
    EXPECT_EQ(graph->points().size(), 240 + 120 + 170);
    EXPECT_EQ(graph->runs().size(), 3);
    EXPECT_EQ(controller->ui.dateRangeLabel->text(), APChargeHistory::rangeLabel(charge->range()));
    EXPECT_EQ(charge->range().endDate(), QDateTime::fromSecsSinceEpoch(qint64(at(10, 15, 0))));
    EXPECT_EQ(charge->summaryLabel()->text(), QStringLiteral("Lowest 54% · Highest 100%"));

    // With the focus on the line the arrows walk it, not the pages.
    graph->setFocus();
    QTest::keyClick(graph, Qt::Key_End);
    ASSERT_EQ(graph->highlightedPoint(), std::optional<qsizetype>(graph->points().size() - 1));
    ASSERT_TRUE(pollUntil([&] { return charge->popover()->isVisible(); }, kTimeoutMs));
    QTest::keyClick(graph, Qt::Key_Left);
    ASSERT_EQ(graph->highlightedPoint(), std::optional<qsizetype>(graph->points().size() - 2));
    EXPECT_EQ(controller->page(), 0);
    const QString time = APChargeHistory::pointTimeText(APChargeHistory::Day, at(10, 14, 18));
    EXPECT_TRUE(time.startsWith(QStringLiteral("Tue 2:18"))) << qPrintable(time);
    EXPECT_EQ(charge->popoverLabel()->text(), QStringLiteral("<b>%1</b><br>Charge: 100%").arg(time));
    EXPECT_EQ(AccessibleTree::unheardTexts(charge->popover()).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_TRUE(graph->accessibleDescription().startsWith(time + QStringLiteral(": 100%. Lowest 54%")))
        << qPrintable(graph->accessibleDescription());

    // What a screen reader hears of the window is what it shows (the
    // popover is a window of its own, heard above).
    graph->setHighlightedPoint(std::nullopt);
    EXPECT_FALSE(charge->popover()->isVisible());
    EXPECT_EQ(AccessibleTree::unheardTexts(window).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::misnamedControls(window).join(QLatin1Char('\n')).toStdString(), "");
    const QSet<QString> heard = AccessibleTree::heardTexts(window);
    for (const QString &text : {charge->summaryLabel()->text(), controller->ui.dateRangeLabel->text(),
             QStringLiteral("24 Hours"), QStringLiteral("7 Days"), QStringLiteral("Charge")})
        EXPECT_TRUE(heard.contains(text.simplified())) << qPrintable(text);
    controller->ui.prevButton->setFocus();
    saveScreenshot(window, QStringLiteral("history-charge-light.png"));
    QApplication::setPalette(paletteOfLightness(true));
    ASSERT_TRUE(
        pollUntil([&] { return window->palette().color(QPalette::Window).lightness() < 100; }, kTimeoutMs));
    EXPECT_GT(graph->palette().color(QPalette::WindowText).lightness(), 180);
    saveScreenshot(window, QStringLiteral("history-charge-dark.png"));
    QApplication::setPalette(paletteOfLightness(false));

    // Without the focus on the line the arrows page: a day back holds the
    // hour of 9 March; nothing lies before it.
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_EQ(controller->page(), 1);
    ASSERT_TRUE(pollUntil([&] { return graph->points().size() == 60; }, kTimeoutMs));
    EXPECT_EQ(charge->range().endDate(), QDateTime::fromSecsSinceEpoch(qint64(at(9, 15, 0))));
    EXPECT_EQ(controller->ui.dateRangeLabel->text(), APChargeHistory::rangeLabel(charge->range()));
    ASSERT_TRUE(pollUntil([&] { return !controller->canGoBack(); }, kTimeoutMs));
    EXPECT_FALSE(controller->ui.prevButton->isEnabled());

    // Seven days from the newest page: every record, in five-minute points.
    QTest::mouseClick(charge->weekButton(), Qt::LeftButton);
    EXPECT_EQ(charge->span(), APChargeHistory::Week);
    EXPECT_EQ(controller->page(), 0);
    ASSERT_TRUE(pollUntil([&] { return graph->points().size() == (60 + 240 + 120 + 170) / 5; }, kTimeoutMs))
        << graph->points().size();
    EXPECT_EQ(graph->runs().size(), 4);

    // The spans are one stop for Tab, at the chosen one; the arrows move
    // the choice with the keyboard and never page.
    EXPECT_EQ(charge->dayButton()->focusPolicy(), Qt::NoFocus);
    charge->weekButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(charge->weekButton(), Qt::Key_Left);
    EXPECT_EQ(charge->span(), APChargeHistory::Day);
    EXPECT_EQ(QApplication::focusWidget(), charge->dayButton());
    EXPECT_EQ(controller->page(), 0);
    QTest::keyClick(charge->dayButton(), Qt::Key_Right);
    EXPECT_EQ(charge->span(), APChargeHistory::Week);
    EXPECT_EQ(controller->selectedSegment(), std::nullopt) << "the window's segment stays Charge";
    EXPECT_TRUE(controller->isShowingCharge());

    // Back to the bars.
    controller->selectSegment(APHistoryPage::Month);
    EXPECT_FALSE(controller->isShowingCharge());
    EXPECT_FALSE(controller->ui.chargePage->isVisible());
    EXPECT_FALSE(charge->popover()->isVisible());
    EXPECT_TRUE(controller->ui.chartArea->isVisible());
    window->close();
    PLClock::setFixedNow(std::nullopt);
}
