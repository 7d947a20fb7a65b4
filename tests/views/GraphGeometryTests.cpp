// The graph's arithmetic, without a display.
#include "MWChartNiceLabeler.h"
#include "MWStackedBar.h"
#include "MWStackedBarGeometry.h"

#include <gtest/gtest.h>

using namespace MWStackedBarGeometry;

namespace {

// Inclusive of both ends: range(0, 7) gives eight numbers 0…7, and range(0, 16, 2) gives 0, 2, …,
// 16.
QList<int> range(int from, int to, int step = 1)
{
    QList<int> numbers;
    for (int i = from; i <= to; i += step)
        numbers << i;
    return numbers;
}

} // namespace

// Rounded values switch at 3 and 7 (2.9 → 2, 3 → 5, 6.9 → 5, 7 → 10). Unrounded ones climb to the
// next of 2, 5 or 10 once past it (2 → 2, 2.1 → 5, 5.1 → 10). Scaling by powers of ten gives 24 →
// 50 and 0.35 → 0.5.
TEST(NiceLabeler, NiceNumbersRoundOrCeilToOneTwoFiveTen)
{
    struct Case
    {
        double x;
        bool round;
        double expected;
    };
    const Case cases[] = {
        {24, false, 50}, {50.0 / 7, true, 10}, {8, false, 10}, {10.0 / 7, true, 1}, {20, false, 20},
        {20.0 / 7, true, 2}, {1.4, false, 1}, {1.5, false, 2}, {2, false, 2}, {2.1, false, 5}, {5, false, 5},
        {5.1, false, 10}, {2.9, true, 2}, {3, true, 5}, {6.9, true, 5}, {7, true, 10}, {0.35, true, 0.5},
        {0, true, 0}, // no power of ten below zero
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(MWChartNiceLabeler::niceNumberWithValue(c.x, c.round), c.expected)
            << c.x << (c.round ? " rounded" : " not rounded");
}

// For n up to 14 every whole number 0…n is a label, and for 15–20 every second one. Above 20 they
// are multiples of ten below n + 5, so n = 24 gives 0, 10, 20 while n = 26 also gets 30.
TEST(NiceLabeler, LabelsForThreeToFiftyBars)
{
    for (int n = 3; n <= 50; ++n) {
        QList<int> expected;
        if (n <= 14)
            expected = range(0, n);
        else if (n <= 20)
            expected = range(0, n, 2);
        else
            for (int k = 0; k < n + 5; k += 10)
                expected << k;
        EXPECT_EQ(MWChartNiceLabeler::labelerWithMin(0, n, 8).niceLabels(), expected) << n << " bars";
    }
}

TEST(NiceLabeler, FewerThanThreeBarsGetOnlyTheFirstLabel)
{
    for (int n : {0, 1, 2})
        EXPECT_EQ(MWChartNiceLabeler::labelerWithMin(0, n, 8).niceLabels(), QList<int> {0}) << n << " bars";
    // labelledBars differs from the labeler at zero: no bars means no labelled index at all, not
    // index 0.
    EXPECT_EQ(labelledBars(0), QList<int> {});
    EXPECT_EQ(labelledBars(1), QList<int> {0});
    EXPECT_EQ(labelledBars(2), QList<int> {0});
}

TEST(StackedBarGeometry, LabelledBarsByCount)
{
    struct Case
    {
        int bars;
        QList<int> labelled;
    };
    // From 24 to 29 bars the titled indexes are 0, 9 and 19; from 30 a fourth at 29 joins. Sixteen
    // bars keep 0 and then every odd index.
    const Case cases[] = {
        {24, {0, 9, 19}},
        {8, range(0, 7)},
        {12, range(0, 11)},
        {28, {0, 9, 19}},
        {29, {0, 9, 19}},
        {30, {0, 9, 19, 29}},
        {31, {0, 9, 19, 29}},
        {3, {0, 1, 2}},
        {16, {0, 1, 3, 5, 7, 9, 11, 13, 15}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(labelledBars(c.bars), c.labelled) << c.bars << " bars";
}

TEST(StackedBarGeometry, TwentyFourBarsFillACentredRow)
{
    const QRectF bounds(0, 0, 600, 200);
    // 24 bars with 5-point gaps in 600 points: (600 − 24·5) / 24 = 20, floored.
    EXPECT_DOUBLE_EQ(barWidth(600, 5, 24), std::floor((600.0 - 120) / 24));
    const QList<QRectF> rects = barRects(bounds, 5, 24, true);
    ASSERT_EQ(rects.size(), 24);
    const double b = 20; // floor(480 / 24)
    // 24 bars of 20 with 23 gaps of 5 span 595 points, so centring on 300 puts the first left edge
    // at 2.5 and the last right edge at 597.5.
    const double total = (5 + b) * 24 - 5;
    EXPECT_DOUBLE_EQ(rects.first().left(), 300 - total / 2);
    EXPECT_DOUBLE_EQ(rects.last().right(), 300 + total / 2);
    for (int i = 1; i < rects.size(); ++i)
        EXPECT_DOUBLE_EQ(rects.at(i).left() - rects.at(i - 1).right(), 5);
    // The bars end above the titles' strip; without titles they take the height.
    EXPECT_DOUBLE_EQ(rects.first().height(), 200 - kLabelHeight);
    EXPECT_DOUBLE_EQ(barRects(bounds, 5, 24, false).first().height(), 200);
}

TEST(StackedBarGeometry, BarWidthNeverFallsBelowTwoPoints)
{
    // 31 bars in 50 points would get (50 − 155) / 31, a negative width, so the minimum is used
    // instead.
    EXPECT_DOUBLE_EQ(barWidth(50, 5, 31), kMinimumBarWidth);
    EXPECT_DOUBLE_EQ(barWidth(600, 5, 0), 0);
    EXPECT_TRUE(barRects(QRectF(0, 0, 600, 200), 5, 0, true).isEmpty());
    // One or two bars: a plain centred row, no division by zero.
    EXPECT_EQ(barRects(QRectF(0, 0, 100, 50), 5, 1, false), QList<QRectF> {QRectF(2.5, 0, 95, 50)});
}

TEST(StackedBarGeometry, SegmentsStackFromTheBottom)
{
    // 0, 30 and 10 of 40 in 100 points: 0, 75 and 25 points high.
    const QList<double> tops = segmentTops({0, 30, 10}, 40, 100);
    // Tops are cumulative: 0 / 40 · 100 = 0, (0 + 30) / 40 · 100 = 75, (30 + 10) / 40 · 100 = 100.
    EXPECT_EQ(tops, (QList<double> {0, 75, 100}));
    struct Case
    {
        double height;
        std::optional<int> segment;
    };
    // A height equal to a segment's top belongs to the segment above it: 75 falls in segment 2
    // while 74.5 stays in 1. Segment 0 is flat, so height 0 already falls in 1; 100 lies past the
    // top and −1 below the bottom.
    const Case cases[] = {
        {80, 2},
        {50, 1},
        {0, 1},
        {74.5, 1},
        {75, 2},
        {99.9, 2},
        {100, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(segmentIndexAt(tops, 20, 10, c.height), c.segment) << "at height " << c.height;
    EXPECT_EQ(segmentIndexAt(tops, 20, 20, 50), std::nullopt) << "beside the bar";
}

TEST(StackedBarGeometry, ScaleTopAndZeroValues)
{
    // The top is the tallest value plus the padding fraction: 40 · 1.1 = 44; with no bars it is 0.
    EXPECT_DOUBLE_EQ(scaleTop({10, 40, 20}, 0.1), 44);
    EXPECT_DOUBLE_EQ(scaleTop({10, 40, 20}, 0), 40);
    EXPECT_DOUBLE_EQ(scaleTop({}, 0.1), 0);
    // With no head room the tallest bar reaches the top exactly, even where
    // rounding each segment (90, 67.5, 22.5) would add up to 181.
    EXPECT_EQ(segmentTops({20, 15, 5}, scaleTop({40}, 0), 180), (QList<double> {90, 158, 180}));
    // A zero scale: every segment stays flat.
    EXPECT_EQ(segmentTops({0, 0, 0}, 0, 180), (QList<double> {0, 0, 0}));
    // Values are read in single precision, as the totals are.
    EXPECT_DOUBLE_EQ(barTotal({0.1, 0.2}), double(0.1f) + double(0.2f));
}

TEST(StackedBarGeometry, HoverFindsTheLowerBarWithinTheMargin)
{
    // Bars 20 wide with gaps of 5: [0,20) [25,45) [50,70).
    const QList<QRectF> rects {QRectF(0, 0, 20, 100), QRectF(25, 0, 20, 100), QRectF(50, 0, 20, 100)};
    struct Case
    {
        QPointF point;
        std::optional<int> bar;
    };
    // With margin 5, bar 0's rectangle grows to x from −5 up to, but not including, 25, and down
    // to y 105. So −5 and 104 hit while −5.1 and 105 miss, and bar 2's grown edge at 75 is also
    // outside.
    const Case cases[] = {
        {{10, 50}, 0},
        {{22, 50}, 0}, // in the gap: both grown rectangles hold it, the lower index wins
        {{24.9, 50}, 0},
        {{25, 50}, 1}, // bar 0's grown rectangle ends before 25
        {{15, 50}, 0},
        {{30, 50}, 1},
        {{-4, 50}, 0},
        {{-5, 50}, 0},
        {{-5.1, 50}, std::nullopt},
        {{74.9, 50}, 2},
        {{75, 50}, std::nullopt},
        {{10, 104}, 0}, // the margin holds below the bar too
        {{10, 105}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(barIndexAt(rects, c.point, 5), c.bar) << c.point.x() << ", " << c.point.y();
}

TEST(StackedBarGeometry, LabelsAreCentredClampedAndThinned)
{
    // Titles sit in the bottom strip: 120 − 15 puts each frame at y 105.
    const QSizeF graph(300, 120);
    const QList<QRectF> bars {
        QRectF(2, 0, 10, 100), QRectF(100, 0, 10, 100), QRectF(112, 0, 10, 100), QRectF(290, 0, 10, 100)};
    // Bar 1 centred at 105 gives 95…115. Bar 2 centred at 117 gives 107…127, which overlaps
    // 95…115, so it is hidden. Bar 3 centred at 295 would reach 310, past 300, so it is moved to
    // 270.
    const QList<LabelPlacement> placed = placeLabels(
        {0, 1, 2, 3}, {QSizeF(30, 15), QSizeF(20, 15), QSizeF(20, 15), QSizeF(30, 15)}, bars, graph);
    ASSERT_EQ(placed.size(), 4);
    // Centred under bar 0 it would start at -8: left-aligned at 0.
    EXPECT_EQ(placed[0].frame, QRectF(0, 105, 30, 15));
    EXPECT_TRUE(placed[0].leftAligned);
    EXPECT_TRUE(placed[0].shown);
    // Centred.
    EXPECT_EQ(placed[1].frame, QRectF(95, 105, 20, 15));
    EXPECT_TRUE(placed[1].shown);
    // Overlaps the title before it: dropped.
    EXPECT_EQ(placed[2].frame, QRectF(107, 105, 20, 15));
    EXPECT_FALSE(placed[2].shown);
    // Would end past the right edge: moved left to end there.
    EXPECT_EQ(placed[3].frame, QRectF(270, 105, 30, 15));
    EXPECT_FALSE(placed[3].leftAligned);
    EXPECT_TRUE(placed[3].shown);
}

TEST(StackedBarGeometry, TouchingLabelsBothShow)
{
    // Centred under bars at 25 and 45, 20-point titles span 15…35 and 35…55: sharing one edge is
    // not an overlap.
    const QList<LabelPlacement> placed = placeLabels({0, 1}, {QSizeF(20, 15), QSizeF(20, 15)},
        {QRectF(20, 0, 10, 100), QRectF(40, 0, 10, 100)}, QSizeF(100, 120));
    ASSERT_EQ(placed.size(), 2);
    EXPECT_EQ(placed[0].frame.right(), placed[1].frame.left());
    EXPECT_TRUE(placed[1].shown);
}

TEST(StackedBarGeometry, GrowthEasesInAndOut)
{
    EXPECT_DOUBLE_EQ(growthProgress(0, 0.3), 0);
    EXPECT_DOUBLE_EQ(growthProgress(0.3, 0.3), 1);
    EXPECT_DOUBLE_EQ(growthProgress(1, 0), 1) << "no duration: at full height at once";
    // Halfway through the duration the eased curve is at half its growth.
    EXPECT_NEAR(growthProgress(0.15, 0.3), 0.5, 1e-3);
    // Slow at both ends, fast in the middle.
    EXPECT_LT(growthProgress(0.03, 0.3), 0.1 / 2);
    EXPECT_GT(growthProgress(0.27, 0.3), 1 - 0.1 / 2);
    // Progress never decreases over 0.01 to 0.30 seconds in steps of 0.01.
    double last = 0;
    for (int i = 1; i <= 30; ++i) {
        const double progress = growthProgress(i * 0.01, 0.3);
        EXPECT_GE(progress, last);
        last = progress;
    }
}

TEST(StackedBar, KeepsItsSegmentsAndColours)
{
    // Values set between begin and commitAnimated stay pending until the commit, which computes
    // segment tops from the frame and maximum.
    MWStackedBar bar;
    bar.setFrame(QRectF(0, 0, 20, 100));
    bar.setMaxValue(40);
    bar.begin();
    bar.setValues({0, 30, 10}, false);
    EXPECT_TRUE(bar.segmentTops().isEmpty()) << "nothing is drawn before the commit";
    bar.commitAnimated(false);
    EXPECT_EQ(bar.segmentTops(), (QList<double> {0, 75, 100}));
    EXPECT_EQ(bar.indexOfSegmentWithPoint(QPointF(5, 80)), 2);
    EXPECT_EQ(bar.indexOfSegmentWithPoint(QPointF(5, 50)), 1);
    EXPECT_EQ(bar.foregroundColor(1), QColor(Qt::green));
    // Index 3 lies past the three segments set above.
    EXPECT_EQ(bar.foregroundColor(3), QColor(Qt::black));
    EXPECT_FALSE(bar.isGrowing());
    bar.begin();
    bar.commitAnimated(true);
    // An animated commit starts growth at 0 at time zero.
    EXPECT_TRUE(bar.isGrowing());
    EXPECT_DOUBLE_EQ(bar.growthAt(0), 0);
    // A new size rescales the segments.
    bar.setFrame(QRectF(0, 0, 20, 200));
    // Changing the frame recomputes tops from the kept values: 30 / 40 · 200 = 150.
    EXPECT_EQ(bar.segmentTops(), (QList<double> {0, 150, 200}));
}
