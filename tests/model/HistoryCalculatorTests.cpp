// Runs with TZ=Europe/Berlin: clocks go forward on 31 March 2024 and back on
// 27 October 2024.
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "HistoryOracle.h"
#include "HistoryStoreFixtures.h"
#include "PLClock.h"
#include "PollUntil.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

using namespace HistoryFixtures;

namespace {

using State = HistoryFixtures::State;

// Builds a wall-clock time in the process's local zone from a date and a time of day, with the
// time parts defaulting to midnight.
QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// One calendar day as a range that ends at 23:59:59, so a record at the next midnight falls
// outside it.
APDateRange dayOf(int y, int m, int d)
{
    return APDateRange(local(y, m, d), local(y, m, d, 23, 59, 59));
}

// Narrows a value to float and back. The case at 9:01:39.9 expects single(99.9), so that gap's
// value from the calculator equals 99.9 after the same narrowing.
double single(double value)
{
    return double(float(value));
}

// The size is asserted first so that the loop never indexes past the shorter list. SCOPED_TRACE
// tags each failure with its index, and the ISO dates in the message show any offset change. The
// per-field checks come before whole-item equality so that a mismatch names the field that
// differs.
void expectSameItems(const QList<APChartItem> &actual, const QList<APChartItem> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].date(), expected[i].date())
            << qPrintable(actual[i].date().toString(Qt::ISODate)) << " vs "
            << qPrintable(expected[i].date().toString(Qt::ISODate));
        EXPECT_EQ(actual[i].values(), expected[i].values());
        EXPECT_EQ(actual[i].total(), expected[i].total());
        EXPECT_EQ(actual[i], expected[i]);
    }
}

// Each test starts with its own store from makeStore. Cases that need a clean store replace it
// again.
class HistoryCalculator : public ::testing::Test
{
protected:
    void SetUp() override { store = makeStore(QStringLiteral("calc")); }

    // The charge level defaults to 57 unless a case passes its own.
    void add(double t, State state, double level = 57.0) { store->save(snapshot(t, state, level)); }
    // Waits for queued saves so that every record is in the store before it is read. It then
    // checks the calculator's result against historyOracle on the same store, range and interval,
    // so every call in these tests is also a comparison, and it returns the calculator's list.
    QList<APChartItem> calculate(const std::optional<APDateRange> &range, int interval)
    {
        store->waitForPendingSaves();
        QList<APChartItem> fast = APSnapshotCalculator::calculateData(store.get(), range, interval);
        expectSameItems(fast, historyOracle(*store, range, interval));
        return fast;
    }

    std::unique_ptr<APSnapshotStore> store;
};

// The worked examples and edge cases, on the hourly buckets of 12 June 2024.
TEST_F(HistoryCalculator, HourlyBucketsOfOneDay)
{
    struct Record
    {
        int hour, minute;
        double second;
        State state;
    };
    struct Expect
    {
        int hour;
        double battery, charging, full;
    };
    // Worked values, each at one-minute steps. Sleep: 10:00 to 10:02 gives 120 s, the 28-minute
    // gap to 10:30 adds nothing, and 10:30 to 10:31 adds 60, so 180. Across the hour: 10:59:30 to
    // 11:00:30 puts 60 s in hour 11. Categories: charging from 12:01 to 12:04 is a 180 s gap, so
    // only 12:00 to 12:01 counts.
    struct Case
    {
        const char *name;
        std::vector<Record> records;
        std::vector<Expect> expected; // every other hour is 0, 0, 0
    } cases[] = {
        {"a run broken by sleep",
            {{10, 0, 0, State::OnBattery}, {10, 1, 0, State::OnBattery}, {10, 2, 0, State::OnBattery},
                {10, 30, 0, State::OnBattery}, {10, 31, 0, State::OnBattery}},
            {{10, 180, 0, 0}}},
        {"a gap across the hour goes to the later hour",
            {{10, 59, 30, State::OnBattery}, {11, 0, 30, State::OnBattery}}, {{10, 0, 0, 0}, {11, 60, 0, 0}}},
        {"other categories in between make the gap long",
            {{12, 0, 0, State::Charging}, {12, 1, 0, State::Charging}, {12, 2, 0, State::OnBattery},
                {12, 3, 0, State::OnBattery}, {12, 4, 0, State::Charging}},
            {{12, 60, 60, 0}}},
        {"100 seconds count nothing, 99.9 count",
            {{8, 0, 0, State::OnBattery}, {8, 1, 40, State::OnBattery}, {9, 0, 0, State::OnBattery},
                {9, 1, 39.9, State::OnBattery}},
            {{8, 0, 0, 0}, {9, single(99.9), 0, 0}}},
        {"a single snapshot counts nothing", {{7, 30, 0, State::Full}}, {}},
        {"charging while reporting full counts in both; held below full in none",
            {{14, 0, 0, State::ChargingButFull}, {14, 1, 0, State::ChargingButFull}, {14, 2, 0, State::Held},
                {14, 3, 0, State::Held}},
            {{14, 0, 60, 60}}},
        {"records at both ends of the range count",
            {{0, 0, 0, State::Full}, {0, 1, 0, State::Full}, {23, 58, 59, State::OnBattery},
                {23, 59, 59, State::OnBattery}},
            {{0, 0, 0, 60}, {23, 60, 0, 0}}},
    };
    // Each case's records go on 12 June at the given hour, minute and fractional second, all with
    // level 80.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case keeps one case's records out of the next.
        store = makeStore(QStringLiteral("hourly"));
        for (const Record &r : c.records)
            add(seconds(local(2024, 6, 12, r.hour, r.minute)) + r.second, r.state, 80.0);
        // A record just past the end stays out.
        add(seconds(local(2024, 6, 13)), State::OnBattery);
        // An ordinary day has 24 hourly buckets, indexed by hour.
        const QList<APChartItem> items = calculate(dayOf(2024, 6, 12), APChartIntervalHour);
        ASSERT_EQ(items.size(), 24);
        for (int hour = 0; hour < 24; ++hour) {
            SCOPED_TRACE(hour);
            // Hours that a case does not list expect zero in all three categories. A listed hour
            // replaces that default.
            Expect e {hour, 0, 0, 0};
            for (const Expect &x : c.expected)
                if (x.hour == hour)
                    e = x;
            const APChartItem &item = items[hour];
            EXPECT_EQ(item.values(), (QList<double> {e.battery, e.charging, e.full}));
            // The total is the sum of the three category values.
            EXPECT_EQ(item.total(), e.battery + e.charging + e.full);
            // The series come in a fixed order, Battery, Charging and Fully Charged, which is the
            // same order as values().
            ASSERT_EQ(item.valuesArray().size(), 3);
            EXPECT_EQ(item.valuesArray()[0].title(), QStringLiteral("Battery"));
            EXPECT_EQ(item.valuesArray()[1].title(), QStringLiteral("Charging"));
            EXPECT_EQ(item.valuesArray()[2].title(), QStringLiteral("Fully Charged"));
        }
    }
}

TEST_F(HistoryCalculator, EveryBucketOfAnEmptyPageIsThere)
{
    // On 27 October the hour from 2 to 3 occurs twice but fills one bucket, so 24. On 31 March
    // that hour does not exist, so 23. The week page runs from the 24th to the 31st inclusive,
    // which is 8 days.
    struct Case
    {
        const char *name;
        APDateRange range;
        int interval;
        int bars;
    } cases[] = {
        {"ordinary day", dayOf(2024, 6, 12), APChartIntervalHour, 24},
        {"clocks go back: the repeated hour shares its bucket", dayOf(2024, 10, 27), APChartIntervalHour, 24},
        {"clocks go forward", dayOf(2024, 3, 31), APChartIntervalHour, 23},
        {"week page", APDateRange(local(2024, 10, 24), local(2024, 10, 31, 23, 59, 59)), APChartIntervalDay,
            8},
        {"month with the change back", APDateRange(local(2024, 10, 1), local(2024, 10, 31, 23, 59, 59)),
            APChartIntervalDay, 31},
        {"month with the change forward", APDateRange(local(2024, 3, 1), local(2024, 3, 31, 23, 59, 59)),
            APChartIntervalDay, 31},
        {"year by month", APDateRange(local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59)),
            APChartIntervalMonth, 12},
        {"year", APDateRange(local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59)), APChartIntervalYear, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store is empty here, so every bucket must still be present with zero values.
        const QList<APChartItem> items = calculate(c.range, c.interval);
        EXPECT_EQ(items.size(), c.bars);
        for (const APChartItem &item : items)
            EXPECT_EQ(item.values(), (QList<double> {0, 0, 0}));
    }
    // Each hourly bucket is dated at the start of its hour.
    const QList<APChartItem> day = calculate(dayOf(2024, 6, 12), APChartIntervalHour);
    EXPECT_EQ(day[9].date(), local(2024, 6, 12, 9));
    // No range gives an empty list, not a page of empty buckets.
    EXPECT_TRUE(calculate(std::nullopt, APChartIntervalHour).isEmpty());
}

// Runs of states with sleeps, category changes and gaps at the threshold,
// over the days around both changes of the clocks and scattered through the
// year.
void generate(APSnapshotStore &store, double from, double until, std::mt19937 &random)
{
    // pickState draws an index into these five states.
    const State states[]
        = {State::OnBattery, State::Charging, State::Full, State::ChargingButFull, State::Held};
    std::uniform_int_distribution<int> pickState(0, 4);
    std::uniform_int_distribution<int> runLength(1, 90);
    // Break 0 leaves a 100 s gap, break 1 a 99.9 s gap, breaks 2 and 3 a sleep of 100 to 20000 s,
    // and breaks 4 to 9 no break.
    std::uniform_int_distribution<int> pickBreak(0, 9);
    std::uniform_real_distribution<double> sleepLength(100.0, 20000.0);
    // The jitter keeps steps between 59.4 and 60.6 s, below the 100 s at which a gap stops
    // counting.
    std::uniform_real_distribution<double> jitter(-0.6, 0.6);
    double t = from;
    // last holds the time of the last saved snapshot. Breaks are measured from it, because t has
    // already moved on by one step.
    double last = from;
    while (t < until) {
        const State state = states[pickState(random)];
        const int run = runLength(random);
        // The run also stops at until, so no record lands past the end of the window.
        for (int i = 0; i < run && t < until; ++i) {
            APSnapshot s = snapshot(t, state, state == State::Charging ? 40.0 + i % 60 : 80.0);
            // Every seventh charging snapshot has no charge level, so stores with missing levels
            // are covered too.
            if (state == State::Charging && i % 7 == 0)
                s.chargeLevel.reset();
            store.save(s);
            last = t;
            t += 60.0 + jitter(random);
        }
        switch (pickBreak(random)) {
        case 0:
            t = last + 100.0; // counts nothing, even within one state
            break;
        case 1:
            // This is just under the limit, unlike case 0.
            t = last + 99.9;
            break;
        case 2:
        case 3:
            t = last + sleepLength(random);
            break;
        default:
            break; // the next state follows a minute later
        }
    }
}

TEST_F(HistoryCalculator, MatchesThePlainAlgorithmOnGeneratedStores)
{
    // A fixed seed makes the generated store the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20241027);
    // This window covers the night the clocks go back, and the next one covers the night they go
    // forward.
    generate(*store, seconds(local(2024, 10, 25, 20)), seconds(local(2024, 10, 29, 2)), random);
    generate(*store, seconds(local(2024, 3, 30, 21)), seconds(local(2024, 4, 1, 3)), random);
    // Six-hour windows on the 14th of every odd month fill the month and year pages.
    for (int month = 1; month <= 12; month += 2)
        generate(*store, seconds(local(2024, month, 14, 9)), seconds(local(2024, month, 14, 15)), random);
    // This window spans the turn of the year for the week-of-year and year pages.
    generate(*store, seconds(local(2023, 12, 31, 22)), seconds(local(2024, 1, 1, 2)), random);
    // Records exactly on the edges of the pages below.
    for (const QDateTime &edge :
        {local(2024, 10, 27), local(2024, 10, 27, 23, 59, 59), local(2024, 3, 31, 23, 59, 59),
            local(2024, 10, 31, 23, 59, 59), local(2024, 12, 31, 23, 59, 59)}) {
        // A pair one minute apart ends exactly on each edge, so the gap that counts ends on the
        // edge itself.
        add(seconds(edge) - 60, State::OnBattery);
        add(seconds(edge), State::OnBattery);
    }
    // A last bucket that no step of the walk reaches, holding only records
    // that are fully charged and then charging: its date is the first
    // charging one, as charging is looked at before fully charged.
    add(seconds(local(2024, 6, 14, 5, 1)), State::Full);
    add(seconds(local(2024, 6, 14, 5, 2)), State::Charging);
    add(seconds(local(2024, 6, 14, 5, 3)), State::Charging);
    add(seconds(local(2024, 6, 14, 5, 4)), State::Full);

    // Each case is compared with the oracle inside calculate. The check below only makes sure that
    // the comparison was not between two empty results.
    struct Case
    {
        const char *name;
        APDateRange range;
        int interval;
    } cases[] = {
        {"day the clocks go back", dayOf(2024, 10, 27), APChartIntervalHour},
        {"day before", dayOf(2024, 10, 26), APChartIntervalHour},
        {"day the clocks go forward", dayOf(2024, 3, 31), APChartIntervalHour},
        {"day after", dayOf(2024, 4, 1), APChartIntervalHour},
        {"week page", APDateRange(local(2024, 10, 24), local(2024, 10, 31, 23, 59, 59)), APChartIntervalDay},
        {"month October", APDateRange(local(2024, 10, 1), local(2024, 10, 31, 23, 59, 59)),
            APChartIntervalDay},
        {"month March", APDateRange(local(2024, 3, 1), local(2024, 3, 31, 23, 59, 59)), APChartIntervalDay},
        {"year by month", APDateRange(local(2024, 1, 1), local(2024, 12, 31, 23, 59, 59)),
            APChartIntervalMonth},
        {"weeks of the year", APDateRange(local(2023, 12, 25), local(2024, 12, 31, 23, 59, 59)),
            APChartIntervalWeekOfYear},
        {"years", APDateRange(local(2023, 12, 1), local(2024, 12, 31, 23, 59, 59)), APChartIntervalYear},
        {"odd range by hour", APDateRange(local(2024, 10, 26, 22, 17, 3), local(2024, 10, 27, 5, 0)),
            APChartIntervalHour},
        {"range ending past the walk's last step",
            APDateRange(local(2024, 6, 13, 22, 17, 3), local(2024, 6, 14, 5, 10)), APChartIntervalHour},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<APChartItem> items = calculate(c.range, c.interval);
        double recorded = 0;
        for (const APChartItem &item : items)
            recorded += item.total();
        // A positive total shows that the range really held records.
        EXPECT_GT(recorded, 0);
    }
}

TEST_F(HistoryCalculator, HandlersRunOnTheMainThreadOnceEachInRequestOrder)
{
    // From 10:00 on 12 June, 200 snapshots one minute apart, the first 100 on battery and the rest
    // charging.
    for (int i = 0; i < 200; ++i)
        add(seconds(local(2024, 6, 12, 10)) + i * 60.0, i < 100 ? State::OnBattery : State::Charging);
    store->waitForPendingSaves();

    APSnapshotCalculator calculator(store.get());
    QObject receiver;
    QList<int> order;
    QList<int> sizes;
    // ANDed on each call, so a single handler off the main thread makes it false.
    bool allOnMainThread = true;
    // Request 3 passes no range and so expects 0 items. The day interval over one day expects 1
    // item.
    const int intervals[]
        = {APChartIntervalHour, APChartIntervalDay, APChartIntervalHour, APChartIntervalMonth};
    for (int i = 0; i < 4; ++i) {
        calculator.calculateWithDateRange(
            i == 3 ? std::optional<APDateRange>() : std::optional<APDateRange>(dayOf(2024, 6, 12)),
            intervals[i], &receiver, [&, i](const QList<APChartItem> &items) {
                allOnMainThread
                    = allOnMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                order << i;
                sizes << int(items.size());
            });
    }
    // A result must not reach its handler before the call that requested it returns.
    EXPECT_TRUE(order.isEmpty()) << "handlers never run inside the request";
    // Waits up to 30000 for all four handlers.
    ASSERT_EVENTUALLY_EQ(order.size(), 4, 30000);
    // A further round of events lets any duplicate delivery run, so it would show in order and
    // sizes.
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (QList<int> {0, 1, 2, 3}));
    // 24 hourly buckets, 1 daily bucket for one day, 24 again, and 0 for the request without a
    // range.
    EXPECT_EQ(sizes, (QList<int> {24, 1, 24, 0}));
    EXPECT_TRUE(allOnMainThread);
}

TEST_F(HistoryCalculator, AGoneReceiverIsNeverCalled)
{
    APSnapshotCalculator calculator(store.get());
    int calls = 0;
    int survivorCalls = 0;
    QObject survivor;
    {
        // The receiver is destroyed when this block ends, while its request is still pending.
        auto doomed = std::make_unique<QObject>();
        calculator.calculateWithDateRange(dayOf(2024, 6, 12), APChartIntervalHour, doomed.get(),
            [&calls](const QList<APChartItem> &) { ++calls; });
        calculator.calculateWithDateRange(dayOf(2024, 6, 12), APChartIntervalHour, &survivor,
            [&survivorCalls](const QList<APChartItem> &) { ++survivorCalls; });
    }
    // Once the survivor's later request has been answered, the doomed handler would have run if it
    // were going to.
    ASSERT_EVENTUALLY_EQ(survivorCalls, 1, 30000);
    EXPECT_EQ(calls, 0);

    // A calculator dropped with work queued calls nobody afterwards.
    int lateCalls = 0;
    {
        // Destroyed at the end of the block with five requests still queued.
        APSnapshotCalculator shortLived(store.get());
        for (int i = 0; i < 5; ++i)
            shortLived.calculateWithDateRange(dayOf(2024, 6, 12), APChartIntervalHour, &survivor,
                [&lateCalls](const QList<APChartItem> &) { ++lateCalls; });
    }
    // Two rounds of events flush any deliveries that were already posted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(lateCalls, 0);
}

TEST_F(HistoryCalculator, WithoutAContextTheHandlerIsStillCalledOnce)
{
    APSnapshotCalculator calculator(store.get());
    int calls = 0;
    qsizetype bars = 0;
    // A null context is passed. The handler must still run exactly once.
    calculator.calculateWithDateRange(
        dayOf(2024, 6, 12), APChartIntervalHour, nullptr, [&](const QList<APChartItem> &items) {
            ++calls;
            bars = items.size();
        });
    ASSERT_EVENTUALLY_EQ(calls, 1, 30000);
    // Runs events again after the first call, so that a second call would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bars, 24);
}

} // namespace
