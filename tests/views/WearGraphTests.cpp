/*
 * Checks the wear graph's pure geometry helpers on hand-built points, then drives an
 * APWearGraphView through painting, mouse, keyboard and a report change, and finally checks the
 * sentences it reads out. The helpers build points whose full charge tracks health against a
 * design capacity of 5000. A steady report loses one point a month and carries a forecast for the
 * 80 threshold. monthIndex flattens a year and month into one month count, so ranges, labels and
 * forecasts compare as plain integers.
 */
#include "APWearGraphGeometry.h"
#include "APWearGraphView.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace APWearGraphGeometry;

namespace {

// The full charge is health times 50, which is the health share of the 5000 design capacity: a
// health of 96 gives 4800.
APWearPoint point(int year, int month, double health)
{
    APWearPoint p;
    p.year = year;
    p.month = month;
    p.health = health;
    p.designCapacity = 5000;
    p.fullCharge = health * 50.0;
    p.snapshots = 100;
    return p;
}

// Point i falls i months after January 2025 and loses one point per month, so i = 13 is February
// 2026 at a health of 87.
APWearReport steadyReport(int months)
{
    APWearReport report;
    for (int i = 0; i < months; ++i)
        report.points.append(point(2025 + i / 12, i % 12 + 1, 100.0 - i));
    report.forecast = APWearCalculator::forecast(report.points, 80.0);
    return report;
}

// Months are counted from year zero and are zero-based within the year, so March 2025 is 2025*12+2
// = 24302. Multiples of 3 land on January, April, July and October, and multiples of 12 land on
// January, which the label test relies on.
int monthIndex(int year, int month)
{
    return year * 12 + month - 1;
}

} // namespace

TEST(WearGraphGeometry, HealthRangeHoldsEveryPointTheThresholdAndFullDesign)
{
    struct Case
    {
        QList<APWearPoint> points;
        double threshold;
        double low, high;
    };
    // The expected bounds: with the threshold at 80 and no low points the floor is 75; a point at
    // 64 lowers it to 60; a point at 112 lifts the ceiling from 105 to 115; a threshold of 0 gives
    // a floor of 0.
    const QList<Case> cases {
        {{}, 80, 75, 105},
        {{point(2025, 1, 97), point(2025, 2, 95)}, 80, 75, 105},
        {{point(2025, 1, 64)}, 80, 60, 105},
        // A battery reporting more than its design.
        {{point(2025, 1, 112)}, 80, 75, 115},
        {{point(2025, 1, 1)}, 0, 0, 105},
    };
    for (const Case &c : cases) {
        const auto [low, high] = healthRange(c.points, c.threshold);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
}

TEST(WearGraphGeometry, MonthRangeReachesTheForecastWithinALimit)
{
    APWearForecast none;
    // With no points and no forecast the range collapses to (0, 0).
    EXPECT_EQ(monthRange({}, none), std::make_pair(0, 0));
    // A single month still spans one month.
    EXPECT_EQ(
        monthRange({point(2025, 3, 90)}, none), std::make_pair(monthIndex(2025, 3), monthIndex(2025, 4)));

    const QList<APWearPoint> points {point(2025, 1, 99), point(2025, 6, 95)};
    APWearForecast soon;
    soon.monthIndex = monthIndex(2026, 9);
    // A crossing within the limit stretches the axis exactly to the forecast month.
    EXPECT_EQ(monthRange(points, soon), std::make_pair(monthIndex(2025, 1), monthIndex(2026, 9)));
    APWearForecast far;
    far.monthIndex = monthIndex(2090, 1);
    // A distant crossing is capped at the last point's month plus kMaximumForecastMonths.
    EXPECT_EQ(monthRange(points, far).second, monthIndex(2025, 6) + kMaximumForecastMonths);
    // A crossing in the past does not pull the axis back.
    APWearForecast past;
    past.monthIndex = monthIndex(2024, 1);
    EXPECT_EQ(monthRange(points, past), std::make_pair(monthIndex(2025, 1), monthIndex(2025, 6)));
}

TEST(WearGraphGeometry, MonthLabelsFallOnRoundMonthsAndDoNotCrowd)
{
    // 24 months on 600 px with labels of 70 px: every quarter (January, April, July, October).
    const QList<int> quarters = labelledMonths(monthIndex(2025, 2), monthIndex(2027, 2), 600, 70);
    ASSERT_FALSE(quarters.isEmpty());
    for (int month : quarters)
        EXPECT_EQ(month % 3, 0);
    // The range opens in February 2025, and the first label is April, the first round month inside
    // it.
    EXPECT_EQ(quarters.first(), monthIndex(2025, 4));
    // Five years on 300 px: one label a year at most, on January.
    const QList<int> years = labelledMonths(monthIndex(2020, 5), monthIndex(2025, 5), 300, 70);
    ASSERT_FALSE(years.isEmpty());
    for (int month : years)
        EXPECT_EQ(month % 12, 0);
    // Here a month is 300/60 = 5 px, so twelve months are only 60 px, which is less than a 70 px
    // label. This check therefore forces the January labels at least two years apart.
    for (qsizetype i = 1; i < years.size(); ++i)
        EXPECT_GE((years[i] - years[i - 1]) * 300.0 / 60.0, 70.0);
    // A range whose start equals its end gets no labels.
    EXPECT_TRUE(labelledMonths(5, 5, 300, 70).isEmpty());
}

TEST(WearGraphGeometry, HoverPicksTheNearestPointWithinHalfAMonth)
{
    const QList<double> xs {10, 30, 50};
    EXPECT_EQ(pointNear(xs, 29, 20), std::optional<qsizetype>(1));
    EXPECT_EQ(pointNear(xs, 40, 20), std::optional<qsizetype>(1)); // a tie goes to the earlier month
    // The x of 61 is 11 px from 50, which is more than half of the 20 px spacing, so nothing is
    // picked. An empty list also picks nothing.
    EXPECT_EQ(pointNear(xs, 61, 20), std::nullopt);
    EXPECT_EQ(pointNear({}, 10, 20), std::nullopt);
    // Crowded months still leave a few pixels to aim at.
    EXPECT_EQ(pointNear(xs, 55, 2), std::optional<qsizetype>(2));
}

TEST(WearGraphView, DrawsTheLineInBothSchemesAndPicksMonthsByMouseAndKeyboard)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        APWearGraphView view;
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
        palette.setColor(QPalette::WindowText, dark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x1d, 0x1d, 0x1d));
        view.setPalette(palette);
        view.resize(560, 240);
        view.setReport(steadyReport(14));

        // The first month's point is drawn in the line's colour, which stands
        // out from the window in either scheme.
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(palette.color(QPalette::Window));
        view.render(&image);
        // The first point's centre pixel is sampled after rendering over a window-coloured fill. A
        // lightness gap over 40 and a saturation over 100 show that a coloured mark was painted
        // there, not the background.
        const QPoint first = view.rectOfPoint(0).center().toPoint();
        const QColor drawn = image.pixelColor(first);
        EXPECT_GT(std::abs(drawn.lightness() - palette.color(QPalette::Window).lightness()), 40);
        EXPECT_GT(drawn.saturation(), 100);

        QSignalSpy changes(&view, &APWearGraphView::highlightedPointChanged);
        QMouseEvent move(QEvent::MouseMove, view.rectOfPoint(3).center(),
            view.mapToGlobal(view.rectOfPoint(3).center()), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &move);
        EXPECT_EQ(view.highlightedPoint(), std::optional<qsizetype>(3));
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &right);
        EXPECT_EQ(view.highlightedPoint(), std::optional<qsizetype>(4));
        // The spy counts both the mouse pick of point 3 and the Right key's move to point 4.
        EXPECT_EQ(changes.count(), 2);
        // A new report forgets the month picked in the old one.
        view.setReport(steadyReport(2));
        EXPECT_EQ(view.highlightedPoint(), std::nullopt);
        // Two months are too few for a trend, so the description opens with the not-enough-history
        // text.
        EXPECT_TRUE(view.accessibleDescription().startsWith(APWearCalculator::notEnoughHistoryText()));
    }
}

TEST(WearGraphView, DescribesMonthsAndTheForecastInWords)
{
    APWearPoint p = point(2025, 3, 96.04);
    p.fullCharge = 4802;
    p.cycles = 120;
    // The health of 96.04 is printed to one decimal, and the overridden full charge of 4802 is
    // shown against the design capacity of 5000.
    EXPECT_EQ(APWearGraphView::describe(p),
        QStringLiteral("March 2025: health 96.0%, full charge 4802 mAh of 5000 mAh, 120 cycles"));
    // At one point a month the loss is 12.0 a year. Fourteen months end in February 2026 at 87,
    // and seven more months reach 80 in September 2026.
    EXPECT_EQ(APWearGraphView::describe(steadyReport(14).forecast),
        QStringLiteral("Losing 12.0 points a year: 80% expected in September 2026"));
}
