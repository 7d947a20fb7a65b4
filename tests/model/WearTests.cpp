// Runs with TZ=Europe/Berlin, so month boundaries are local midnights.
#include "APSnapshotCalculator.h"
#include "APWearCalculator.h"
#include "HistoryStoreFixtures.h"
#include "PollUntil.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// One snapshot every six hours through the month, all with the same figures.
void addMonth(APSnapshotStore &store, int year, int month, quint64 full, quint64 design = 5000,
    std::optional<quint64> cycles = std::nullopt)
{
    // Four snapshots a day, at local hours 0, 6, 12 and 18, so every local day of the month is
    // covered; a 31-day month gives 124.
    const QDate first(year, month, 1);
    for (int day = 0; day < first.daysInMonth(); ++day) {
        for (int hour = 0; hour < 24; hour += 6) {
            APSnapshot s = snapshot(localSeconds(year, month, day + 1, hour), State::OnBattery);
            s.maxCharge = full;
            s.maxCapacity = design;
            s.cycles = cycles;
            store.save(s);
        }
    }
}

// Health falling by `perMonth` points a month from 100 %, starting in `year`/`month`.
void addSteadyLoss(APSnapshotStore &store, int year, int month, int months, double perMonth)
{
    // Month i gets a full charge of 5000 × (100 − perMonth × i) / 100 against the default design
    // of 5000. With perMonth 1, the fourth month (i = 3) saves 4850, which is 97 %.
    QDate date(year, month, 1);
    for (int i = 0; i < months; ++i, date = date.addMonths(1))
        addMonth(store, date.year(), date.month(), quint64(5000.0 * (100.0 - perMonth * i) / 100.0));
}

APWearReport report(APSnapshotStore &store, double threshold = 80.0)
{
    // Saves can still be pending; waiting first makes the calculator see every snapshot the test
    // saved.
    store.waitForPendingSaves();
    return APWearCalculator::calculate(&store, threshold);
}

APWearPoint point(int year, int month, double health)
{
    APWearPoint p;
    p.year = year;
    p.month = month;
    p.health = health;
    return p;
}

} // namespace

TEST(Wear, OnePointPerMonthWithTheMedianAndTheLastCycleCount)
{
    auto store = makeStore(QStringLiteral("wear-month"));
    // The median shrugs off a single odd reading that a mean would follow.
    for (int day = 1; day <= 5; ++day) {
        APSnapshot s = snapshot(localSeconds(2025, 3, day, 12), State::OnBattery);
        // Full charges are 4001, 4002, 100, 4004 and 4005. Sorted, the median is 4002, giving 4002
        // / 5000 = 80.04 % health, and the cycle count kept is the last one, 105 from day 5.
        s.maxCharge = day == 3 ? 100 : 4000 + quint64(day);
        s.maxCapacity = 5000;
        s.cycles = 100 + quint64(day);
        store->save(s);
    }
    // The first local hour of April belongs to April, not March.
    APSnapshot april = snapshot(localSeconds(2025, 4, 1, 0, 30), State::OnBattery);
    april.maxCharge = 3900;
    april.maxCapacity = 5000;
    // A month whose last snapshot has no cycle count reports none, even though March had counts.
    april.cycles = std::nullopt;
    store->save(april);

    const APWearReport r = report(*store);
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].monthText(), QStringLiteral("2025-03"));
    EXPECT_DOUBLE_EQ(r.points[0].fullCharge, 4002.0);
    EXPECT_EQ(r.points[0].designCapacity, 5000u);
    EXPECT_DOUBLE_EQ(r.points[0].health, 80.04);
    EXPECT_EQ(r.points[0].cycles, std::optional<quint64>(105));
    EXPECT_EQ(r.points[0].snapshots, 5);
    EXPECT_EQ(r.points[1].monthText(), QStringLiteral("2025-04"));
    EXPECT_EQ(r.points[1].cycles, std::nullopt);
}

TEST(Wear, MonthsWithoutUsableSnapshotsAreAbsent)
{
    auto store = makeStore(QStringLiteral("wear-gap"));
    addMonth(*store, 2025, 1, 4900);
    addMonth(*store, 2025, 4, 4800);
    // Snapshots that do not know a capacity say nothing about wear.
    APSnapshot unknown = snapshot(localSeconds(2025, 6, 10), State::OnBattery);
    // No full charge at all, so June must not produce a point.
    unknown.maxCharge = std::nullopt;
    store->save(unknown);
    APSnapshot zeroDesign = snapshot(localSeconds(2025, 7, 10), State::OnBattery);
    // A design capacity of zero gives no health percentage, so July is dropped too.
    zeroDesign.maxCapacity = 0;
    store->save(zeroDesign);

    const APWearReport r = report(*store);
    // February and March simply have no snapshots and leave no empty points behind.
    ASSERT_EQ(r.points.size(), 2);
    EXPECT_EQ(r.points[0].monthText(), QStringLiteral("2025-01"));
    EXPECT_EQ(r.points[1].monthText(), QStringLiteral("2025-04"));
}

TEST(Wear, ANewDesignCapacityStartsANewSeries)
{
    auto store = makeStore(QStringLiteral("wear-swap"));
    addMonth(*store, 2025, 1, 4000, 5000);
    addMonth(*store, 2025, 2, 3900, 5000);
    // The new battery goes in mid-March.
    for (int day = 1; day <= 31; ++day) {
        APSnapshot s = snapshot(localSeconds(2025, 3, day, 12), State::OnBattery);
        // Days 1 to 14 keep the old 5000 design and days 15 to 31 report 6100, so March is split
        // 14 / 17 between the two series.
        s.maxCharge = day < 15 ? 3800 : 6000;
        s.maxCapacity = day < 15 ? 5000 : 6100;
        store->save(s);
    }
    addMonth(*store, 2025, 4, 5990, 6100);

    APWearCalculator calculator;
    store->waitForPendingSaves();
    // Feeds every stored snapshot to the calculator by hand; the range 0 to 4e9 seconds spans all
    // the timestamps saved here.
    store->find(APSnapshotPredicate::dateRange(0.0, 4e9), APSnapshotStore::Columns::All,
        [&calculator](const APSnapshot &s) { calculator.add(s); });
    const QList<QList<APWearPoint>> series = calculator.series();
    ASSERT_EQ(series.size(), 2);
    ASSERT_EQ(series[0].size(), 3);
    EXPECT_EQ(series[0][2].snapshots, 14);
    ASSERT_EQ(series[1].size(), 2);
    EXPECT_EQ(series[1][0].monthText(), QStringLiteral("2025-03"));
    EXPECT_EQ(series[1][0].designCapacity, 6100u);
    EXPECT_EQ(series[1][0].snapshots, 17);

    const APWearReport r = report(*store);
    // The report shows only the newest series, the one for the battery now fitted.
    EXPECT_EQ(r.points, series[1]);
}

TEST(Wear, SteadyLossForecastsTheMonthTheThresholdIsReached)
{
    auto store = makeStore(QStringLiteral("wear-steady"));
    // 100 % in January 2025, one point less each month: 80 % in September 2026.
    addSteadyLoss(*store, 2025, 1, 14, 1.0);
    const APWearReport r = report(*store);
    ASSERT_EQ(r.points.size(), 14);
    ASSERT_TRUE(r.forecast.lossPerYear.has_value());
    // The loss is reported per year: one point a month is 12 points a year.
    EXPECT_NEAR(*r.forecast.lossPerYear, 12.0, 0.01);
    EXPECT_EQ(r.forecast.monthText(), QStringLiteral("2026-09"));
    // A forecast that found a month carries a null reason.
    EXPECT_TRUE(r.forecast.reason.isNull());

    // The threshold is the user's: 90 % is reached in November 2025.
    EXPECT_EQ(report(*store, 90.0).forecast.monthText(), QStringLiteral("2025-11"));
}

TEST(Wear, ForecastTable)
{
    struct Case
    {
        const char *name;
        QList<APWearPoint> points;
        std::optional<QString> month;
        QString reason;
    };
    // Builds twelve months of 2025 falling one point a month from 100, with the July value (i = 6)
    // moved by `outlier`.
    auto steady = [](double outlier) {
        QList<APWearPoint> points;
        for (int i = 0; i < 12; ++i)
            points.append(point(2025 + i / 12, i % 12 + 1, 100.0 - i + (i == 6 ? outlier : 0.0)));
        return points;
    };
    // A rising or flat history is measurable but shows no loss, which gives a different reason
    // from too few months; three months are enough to try. In "gaps", 100 → 96 over four months
    // and 96 → 90 over six months are both one point a month, so 80 % falls twenty months after
    // January 2025. In "already below", counting one point a month back from 79 % in January
    // reaches 80 % in December 2024.
    const QList<Case> cases {
        {"no points", {}, std::nullopt, APWearCalculator::notEnoughHistoryText()},
        {"two months", {point(2025, 1, 99), point(2025, 2, 97)}, std::nullopt,
            APWearCalculator::notEnoughHistoryText()},
        // Only the last twelve months count: two months two years ago do not make three.
        {"old months don't count",
            {point(2023, 1, 99), point(2023, 2, 98), point(2025, 1, 97), point(2025, 2, 96)}, std::nullopt,
            APWearCalculator::notEnoughHistoryText()},
        {"rising", {point(2025, 1, 90), point(2025, 2, 91), point(2025, 3, 92)}, std::nullopt,
            APWearCalculator::noMeasurableWearText()},
        {"flat", {point(2025, 1, 90), point(2025, 2, 90), point(2025, 3, 90), point(2025, 4, 90)},
            std::nullopt, APWearCalculator::noMeasurableWearText()},
        {"steady", steady(0), QStringLiteral("2026-09"), QString()},
        // One odd month, either way, moves the date by at most a month.
        {"outlier down", steady(-15), QStringLiteral("2026-09"), QString()},
        {"outlier up", steady(+15), QStringLiteral("2026-09"), QString()},
        // Gaps between months are measured in months, not in points.
        {"gaps", {point(2025, 1, 100), point(2025, 5, 96), point(2025, 11, 90)}, QStringLiteral("2026-09"),
            QString()},
        // Already below: the month the line crossed.
        {"already below", {point(2025, 1, 79), point(2025, 2, 78), point(2025, 3, 77)},
            QStringLiteral("2024-12"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const APWearForecast f = APWearCalculator::forecast(c.points, 80.0);
        if (c.month) {
            EXPECT_EQ(f.monthText(), *c.month);
            EXPECT_TRUE(f.lossPerYear.has_value());
        } else {
            // No month expected means no month index at all; the month text is printed only to
            // explain a failure.
            EXPECT_FALSE(f.monthIndex.has_value()) << qPrintable(f.monthText());
        }
        EXPECT_EQ(f.reason, c.reason);
        // The threshold passed in is echoed back whatever the outcome.
        EXPECT_EQ(f.thresholdPercent, 80.0);
    }
}

TEST(Wear, AnEmptyOrMissingStoreGivesNoPoints)
{
    auto store = makeStore(QStringLiteral("wear-empty"));
    const APWearReport empty = report(*store);
    EXPECT_TRUE(empty.points.isEmpty());
    EXPECT_EQ(empty.forecast.reason, APWearCalculator::notEnoughHistoryText());
    EXPECT_FALSE(empty.forecast.lossPerYear.has_value());

    // A null store is accepted and yields no points.
    const APWearReport none = APWearCalculator::calculate(nullptr, 80.0);
    EXPECT_TRUE(none.points.isEmpty());
}

TEST(Wear, RunsOnTheCalculatorsWorkerInOrderWithThePages)
{
    auto store = makeStore(QStringLiteral("wear-worker"));
    addSteadyLoss(*store, 2025, 1, 4, 1.0);
    store->waitForPendingSaves();

    // Page requests and the wear request go to the same calculator. The expected order page, wear,
    // page shows they are answered in the order asked.
    APSnapshotCalculator calculator(store.get());
    QObject receiver;
    QStringList order;
    APWearReport wear;
    calculator.calculateWithDateRange(std::nullopt, APChartIntervalDay, &receiver,
        [&](const QList<APChartItem> &) { order << QStringLiteral("page"); });
    calculator.calculateWear(80.0, &receiver, [&](const APWearReport &r) {
        // Answers are delivered on the application's main thread, not on the worker.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        order << QStringLiteral("wear");
        wear = r;
    });
    {
        // A window that closed before its answer came is never called.
        QObject gone;
        calculator.calculateWear(80.0, &gone, [&](const APWearReport &) { order << QStringLiteral("gone"); });
    }
    calculator.calculateWithDateRange(std::nullopt, APChartIntervalDay, &receiver,
        [&](const QList<APChartItem> &) { order << QStringLiteral("page"); });
    // Waits for the two pages and the wear report; the request tied to the destroyed object must
    // not add a fourth entry.
    POLL_EXPECT_EQ(order.size(), 3, 30000);
    // Flushes any queued deliveries, so a late call for the destroyed receiver would still show up
    // in the order.
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QStringList {QStringLiteral("page"), QStringLiteral("wear"), QStringLiteral("page")}));
    EXPECT_EQ(wear.points.size(), 4);
    EXPECT_EQ(wear.points.last().monthText(), QStringLiteral("2025-04"));
}
