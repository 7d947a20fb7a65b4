// The charge line of the history window and `--history charge`: points from
// records, gaps where nothing was recorded, and the pages of 24 hours and
// 7 days, against a real store in Europe/Berlin.
#include "APChargeHistory.h"
#include "APSnapshotStore.h"
#include "HistoryStoreFixtures.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

APSnapshot record(double date, std::optional<double> charge)
{
    APSnapshot s = snapshot(date, State::OnBattery);
    s.chargeLevel = charge;
    return s;
}

// Records a minute apart from `start`, `count` of them, the charge falling
// by a tenth of a point each minute from `charge`.
void addMinutes(std::vector<APSnapshot> &records, double start, int count, double charge)
{
    for (int i = 0; i < count; ++i)
        records.push_back(record(start + 60.0 * i, charge - 0.1 * i));
}

} // namespace

// Where the line breaks, and what becomes a point.
TEST(ChargeHistory, PointsBreakWhereNothingWasRecorded)
{
    const double t0 = localSeconds(2026, 3, 10, 9, 0, 30);
    struct Case
    {
        const char *what;
        std::vector<APSnapshot> records;
        APChargeHistory::Span span;
        QList<APChargePoint> expected;
    };
    std::vector<Case> cases;
    {
        // Ten minutes of nothing between two runs: one gap.
        std::vector<APSnapshot> records;
        addMinutes(records, t0, 3, 80);
        addMinutes(records, t0 + 12 * 60, 2, 70);
        cases.push_back({"a ten-minute hole", records, APChargeHistory::Day,
            {{t0, 80, false}, {t0 + 60, 79.9, false}, {t0 + 120, 79.8, false}, {t0 + 720, 70, true},
                {t0 + 780, 69.9, false}}});
    }
    {
        // Four minutes late is a late record, not a gap.
        std::vector<APSnapshot> records {record(t0, 50), record(t0 + 240, 49)};
        cases.push_back(
            {"four minutes apart", records, APChargeHistory::Day, {{t0, 50, false}, {t0 + 240, 49, false}}});
    }
    {
        // Exactly the limit apart is still one line; a second more is not.
        std::vector<APSnapshot> records {record(t0, 50), record(t0 + APChargeHistory::kGapSeconds, 49),
            record(t0 + 2 * APChargeHistory::kGapSeconds + 1, 48)};
        cases.push_back({"at and past the limit", records, APChargeHistory::Day,
            {{t0, 50, false}, {t0 + 300, 49, false}, {t0 + 601, 48, true}}});
    }
    {
        // Records without a level draw nothing, and leave a hole behind.
        std::vector<APSnapshot> records {record(t0, 60)};
        for (int i = 1; i <= 8; ++i)
            records.push_back(record(t0 + 60.0 * i, std::nullopt));
        records.push_back(record(t0 + 540, 59));
        cases.push_back(
            {"unknown levels", records, APChargeHistory::Day, {{t0, 60, false}, {t0 + 540, 59, true}}});
    }
    {
        // A week page takes five minutes of records as one point, their mean.
        const double bucket = std::floor(t0 / 300.0) * 300.0;
        std::vector<APSnapshot> records;
        addMinutes(records, bucket, 10, 90);
        cases.push_back({"five-minute points on a week page", records, APChargeHistory::Week,
            {{bucket + 120, 89.8, false}, {bucket + 420, 89.3, false}}});
    }
    cases.push_back({"nothing recorded", {}, APChargeHistory::Week, {}});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<APChargePoint> points = APChargeHistory::points(c.records, c.span);
        ASSERT_EQ(points.size(), c.expected.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].date, c.expected[i].date, 1e-6) << i;
            EXPECT_NEAR(points[i].charge, c.expected[i].charge, 1e-9) << i;
            EXPECT_EQ(points[i].gapBefore, c.expected[i].gapBefore) << i;
        }
    }
}

// Pages end at the next full hour and step back a whole span at a time.
TEST(ChargeHistory, PagesStepBackByTheirSpan)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(14, 20, 5));
    struct Case
    {
        APChargeHistory::Span span;
        int page;
        QDateTime start, end;
    } const cases[] = {
        {APChargeHistory::Day, 0, QDateTime(QDate(2026, 3, 9), QTime(15, 0)),
            QDateTime(QDate(2026, 3, 10), QTime(15, 0))},
        {APChargeHistory::Day, 2, QDateTime(QDate(2026, 3, 7), QTime(15, 0)),
            QDateTime(QDate(2026, 3, 8), QTime(15, 0))},
        {APChargeHistory::Week, 0, QDateTime(QDate(2026, 3, 3), QTime(15, 0)),
            QDateTime(QDate(2026, 3, 10), QTime(15, 0))},
        {APChargeHistory::Week, 1, QDateTime(QDate(2026, 2, 24), QTime(15, 0)),
            QDateTime(QDate(2026, 3, 3), QTime(15, 0))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(
            testing::Message() << APChargeHistory::nameOfSpan(c.span).toStdString() << " page " << c.page);
        const APDateRange range = APChargeHistory::dateRange(c.span, c.page, now);
        EXPECT_EQ(range.startDate(), c.start);
        EXPECT_EQ(range.endDate(), c.end);
        EXPECT_EQ(range.startDate().secsTo(range.endDate()), qint64(APChargeHistory::spanSeconds(c.span)));
    }

    // In a real store, each record shows on exactly one page, gaps and all.
    const std::unique_ptr<APSnapshotStore> store = makeStore(QStringLiteral("charge"));
    const APDateRange today = APChargeHistory::dateRange(APChargeHistory::Day, 0, now);
    const double boundary = seconds(today.startDate());
    std::vector<APSnapshot> records;
    addMinutes(records, boundary - 30 * 60, 60, 90); // across the boundary
    addMinutes(records, boundary + 3 * 3600, 30, 70); // after a gap of hours
    for (const APSnapshot &s : records)
        store->save(s);
    store->waitForPendingSaves();

    const QList<APChargePoint> page0 = APChargeHistory::calculate(store.get(), today, APChargeHistory::Day);
    const QList<APChargePoint> page1 = APChargeHistory::calculate(
        store.get(), APChargeHistory::dateRange(APChargeHistory::Day, 1, now), APChargeHistory::Day);
    ASSERT_EQ(page0.size() + page1.size(), 90);
    ASSERT_EQ(page1.size(), 30) << "the half hour before the boundary";
    EXPECT_EQ(page0.first().date, boundary) << "the record on the boundary opens the newer page";
    EXPECT_FALSE(page0.first().gapBefore) << "a page's first point starts its line";
    EXPECT_TRUE(page0[30].gapBefore);
    EXPECT_EQ(
        std::count_if(page0.begin(), page0.end(), [](const APChargePoint &p) { return p.gapBefore; }), 1);
    EXPECT_EQ(APChargeHistory::calculate(store.get(), today, APChargeHistory::Week).size(), 12)
        << "the same records in five-minute points";
    const auto extremes = APChargeHistory::chargeRange(page0);
    ASSERT_TRUE(extremes);
    EXPECT_NEAR(extremes->first, 67.1, 1e-9);
    EXPECT_NEAR(extremes->second, 87.0, 1e-9);

    // What a screen reader hears: each hour's first point and where each
    // line ends.
    auto line = [](double date, const char *rest) -> QString {
        return APChargeHistory::pointTimeText(APChargeHistory::Day, date) + QLatin1String(rest);
    };
    EXPECT_EQ(APChargeHistory::readings(page0, APChargeHistory::Day),
        (QStringList {line(boundary, ": 87%"), line(boundary + 29 * 60, ": 84%"),
            line(boundary + 3 * 3600, ": 70% (after a gap)"), line(boundary + 3 * 3600 + 29 * 60, ": 67%")}));
    EXPECT_TRUE(line(boundary, "").startsWith(QStringLiteral("Mon 3:00"))) << qPrintable(line(boundary, ""));
}
