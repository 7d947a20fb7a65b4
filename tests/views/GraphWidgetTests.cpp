// The painted graph under the offscreen platform: what it asks of its data
// source, where it puts bars and titles, what it reports on hover, and what
// assistive technology reads.
#include "MWStackedBarGraph.h"
#include "MWStackedBarGraphDataSource.h"
#include "MWStackedBarGraphDelegate.h"
#include "PollUntil.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Acts as both data source and delegate. It counts how often values and colours are asked for and
// records every hover report as a (bar, segment) pair.
class Source : public MWStackedBarGraphDataSource, public MWStackedBarGraphDelegate
{
public:
    QList<QList<double>> bars;
    int valueQuestions = 0;
    int colorQuestions = 0;
    QList<std::pair<std::optional<int>, std::optional<int>>> hovers;

    int numberOfBarsInBarGraph(MWStackedBarGraph *) override { return int(bars.size()); }
    QList<double> valuesForBarAtIndex(MWStackedBarGraph *, int index) override
    {
        ++valueQuestions;
        return bars.at(index);
    }
    std::optional<QColor> foregroundColorForBarAtIndex(MWStackedBarGraph *, int, int item) override
    {
        ++colorQuestions;
        // Each segment index gets its own hue: 0, 100, 200 and so on.
        return QColor::fromHsv(item * 100, 255, 255);
    }
    std::optional<QString> titleForBarAtIndex(MWStackedBarGraph *, int index) override
    {
        return QStringLiteral("B%1").arg(index);
    }
    QString accessibleDescriptionForBarAtIndex(MWStackedBarGraph *, int index) override
    {
        // Sums the bar's first two values; bar 3 holds {3, 6}, so it reads "total 9".
        return QStringLiteral("total %1").arg(bars.at(index).value(0) + bars.at(index).value(1));
    }
    void didHoverOverBarAtIndex(
        MWStackedBarGraph *, std::optional<int> bar, std::optional<int> value) override
    {
        hovers.append({bar, value});
    }
};

// Bar i holds {i, 2i}, with 5-point gaps and no head room, so the tallest bar's total sets the
// scale top exactly.
struct Graph
{
    Source source;
    std::unique_ptr<MWStackedBarGraph> view = std::make_unique<MWStackedBarGraph>();

    explicit Graph(int count, QSize size = QSize(600, 220))
    {
        for (int i = 0; i < count; ++i)
            source.bars << QList<double> {double(i), double(2 * i)};
        view->setDataSource(&source);
        view->setDelegate(&source);
        view->setBarMargin(5);
        view->setMaxValuePadding(0);
        view->resize(size);
    }
};

} // namespace

TEST(StackedBarGraph, TwentyFourBarsInAWideGraph)
{
    Graph graph(24);
    graph.view->show();
    graph.view->reloadAnimated(false);
    // (600 − 24·5) / 24 = 20; centred, the first left edge and the last right edge add up to the
    // width.
    const double b = std::floor((600.0 - 120) / 24);
    EXPECT_EQ(graph.view->rectForBarAtIndex(0).width(), b);
    EXPECT_DOUBLE_EQ(
        graph.view->rectForBarAtIndex(0).left() + graph.view->rectForBarAtIndex(23).right(), 600);
    // In a 220-point view, bars ending at 200 leave a 20-point strip for titles; index 24 is past
    // the last bar and gets a null rectangle.
    EXPECT_EQ(graph.view->rectForBarAtIndex(0).bottom(), 200) << "the titles get the bottom 20 points";
    EXPECT_TRUE(graph.view->rectForBarAtIndex(24).isNull());
    const QHash<int, QString> labels = graph.view->visibleLabels();
    EXPECT_EQ(QSet<int>(labels.keyBegin(), labels.keyEnd()), (QSet<int> {0, 9, 19}));
    EXPECT_EQ(labels.value(9), QStringLiteral("B9"));
    // With no head room the tallest bar (23 + 46) fills its bar.
    EXPECT_EQ(graph.view->barAtIndex(23)->segmentTops().last(), 200);
}

// Bars of a fixed span are measured against the span, and a light scale
// marks it: a bar of 4 minutes in an hour stays short.
TEST(StackedBarGraph, AMinimumScaleTopWithMarks)
{
    Graph graph(24);
    graph.source.bars.fill({240, 0});
    // Every bar totals 240, well below the 3600 floor, so the floor becomes the top: 240 / 3600 ·
    // 200 ≈ 13.3, rounded to 13.
    graph.view->setMinimumScaleTop(3600);
    graph.view->setScaleMarks({{1800, QStringLiteral("30m")}, {3600, QStringLiteral("1h")}});
    graph.view->show();
    graph.view->reloadAnimated(false);
    EXPECT_EQ(graph.view->scaleTop(), 3600);
    EXPECT_EQ(graph.view->barAtIndex(0)->segmentTops().first(), std::round(240.0 / 3600 * 200));

    // A mark's hairline shows across the bars at its height, and nowhere
    // else in the bars' empty part.
    const QImage image = graph.view->grab().toImage();
    const QRectF bar = graph.view->rectForBarAtIndex(5);
    const int x = int(bar.center().x());
    // The reference pixel is 150 points above the bottom: above the 13-point bar and clear of the
    // 30m mark at 100 and the 1h mark at the top.
    const QRgb empty = image.pixel(x, int(bar.bottom() - 150));
    const int half = int(std::round(bar.bottom() - 0.5 * bar.height()));
    bool marked = false;
    // Scans three rows around the half height and four columns, tolerating where the hairline
    // lands after rounding.
    for (int y = half - 1; y <= half + 1; ++y)
        for (int dx = 0; dx < 4; ++dx)
            marked = marked || image.pixel(x + dx, y) != empty;
    EXPECT_TRUE(marked) << "the 30m line";

    // Bars taller than the minimum still set the top themselves.
    graph.source.bars.fill({7200, 0});
    graph.view->reloadAnimated(false);
    EXPECT_EQ(graph.view->scaleTop(), 7200);
}

TEST(StackedBarGraph, ResizingRepositionsWithoutAskingAgain)
{
    Graph graph(12);
    graph.view->show();
    graph.view->reload();
    const int values = graph.source.valueQuestions;
    const int colors = graph.source.colorQuestions;
    // Twelve bars give one value question each, and two segments per bar give 24 colour questions.
    EXPECT_EQ(values, 12) << "one question per bar and reload";
    EXPECT_EQ(colors, 24);
    graph.view->resize(300, 120);
    EXPECT_EQ(graph.source.valueQuestions, values);
    EXPECT_EQ(graph.source.colorQuestions, colors);
    // At 120 high, bars take 120 − 20 = 100, and the tallest still reaches 100 without new
    // questions.
    EXPECT_EQ(graph.view->rectForBarAtIndex(0).height(), 100);
    EXPECT_EQ(graph.view->barAtIndex(11)->segmentTops().last(), 100);
}

TEST(StackedBarGraph, NothingIsLaidOutWhileHidden)
{
    Graph graph(8);
    graph.view->reload();
    EXPECT_EQ(graph.view->numberOfBars(), 8);
    // Before it is shown the graph knows its count but has no rectangles or titles; showing it
    // lays all of them out, and all 8 bars are titled.
    EXPECT_TRUE(graph.view->rectForBarAtIndex(0).isEmpty());
    EXPECT_TRUE(graph.view->visibleLabels().isEmpty());
    graph.view->show();
    EXPECT_FALSE(graph.view->rectForBarAtIndex(0).isEmpty());
    EXPECT_EQ(graph.view->visibleLabels().size(), 8);
}

TEST(StackedBarGraph, FewOrNoBars)
{
    for (int count : {0, 1, 2}) {
        Graph graph(count);
        graph.view->show();
        graph.view->reload();
        EXPECT_EQ(graph.view->numberOfBars(), count);
        // With one or two bars only the first is titled. A hover report is made even with no bars,
        // carrying a bar only when one exists.
        EXPECT_EQ(graph.view->visibleLabels().size(), count > 0 ? 1 : 0) << count << " bars";
        graph.view->reportHoverAt(QPointF(300, 100));
        ASSERT_FALSE(graph.source.hovers.isEmpty());
        EXPECT_EQ(graph.source.hovers.last().first.has_value(), count > 0);
    }
}

TEST(StackedBarGraph, ReportsTheBarAndSegmentUnderThePointer)
{
    // A 100 × 120 view leaves bars 100 high. The tallest total is 40, so bar 0's segments end at
    // 0, 75 and 100, and bar 1's total of 20 reaches only 50.
    Graph graph(3, QSize(100, 120));
    graph.source.bars = {{0, 30, 10}, {10, 10, 0}, {0, 0, 0}};
    graph.view->show();
    graph.view->reloadAnimated(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.view.get()));
    const QRectF bar0 = graph.view->rectForBarAtIndex(0); // 100 high, scale 40
    struct Case
    {
        QPointF point;
        std::optional<int> bar;
        std::optional<int> segment;
    };
    // Near the top of bar 1 lies above its segments, and bar 2's values are all zero, so both
    // report a bar but no segment. At y 115, bar 0's bottom at 100 plus the 5-point margin is
    // already passed, so nothing is reported.
    const Case cases[] = {
        {{bar0.center().x(), bar0.bottom() - 80}, 0, 2},
        {{bar0.center().x(), bar0.bottom() - 50}, 0, 1},
        {{graph.view->rectForBarAtIndex(1).center().x(), bar0.top() + 1}, 1, std::nullopt},
        {{graph.view->rectForBarAtIndex(2).center().x(), bar0.bottom() - 1}, 2, std::nullopt},
        {{bar0.center().x(), 115}, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        graph.source.hovers.clear();
        QTest::mouseMove(graph.view.get(), c.point.toPoint());
        ASSERT_EQ(graph.source.hovers.size(), 1);
        EXPECT_EQ(graph.source.hovers.last().first, c.bar) << c.point.x() << ", " << c.point.y();
        EXPECT_EQ(graph.source.hovers.last().second, c.segment) << c.point.x() << ", " << c.point.y();
    }
    // Leaving the widget reports an empty pair, clearing the hover.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(graph.view.get(), &leave);
    EXPECT_EQ(graph.source.hovers.last(), (std::pair<std::optional<int>, std::optional<int>> {}));
}

TEST(StackedBarGraph, BarsGrowInAWave)
{
    class Staggered : public Source
    {
    public:
        std::optional<double> animationDurationForBarAtIndex(MWStackedBarGraph *graph, int index) override
        {
            // Stretches the duration by 0.15 per index: bar 0 gets none, and bar 2 gets 0.3 · 2 ·
            // 0.15 = 0.09 at the 0.3 the expectation below uses.
            return graph->animationDuration() * index * 0.15;
        }
    };
    Staggered source;
    source.bars = {{10}, {10}, {10}};
    MWStackedBarGraph view;
    view.setDataSource(&source);
    view.resize(300, 200);
    view.show();
    view.reload();
    EXPECT_DOUBLE_EQ(view.barAtIndex(0)->animationDuration(), 0);
    EXPECT_DOUBLE_EQ(view.barAtIndex(2)->animationDuration(), 0.3 * 2 * 0.15);
    EXPECT_TRUE(view.barAtIndex(2)->isGrowing());
    EXPECT_DOUBLE_EQ(view.barAtIndex(0)->growthAt(0), 1) << "bar 0 stands at once";
    // At 0.03 of bar 2's 0.09, a third of the way in, the eased growth is still under half.
    EXPECT_LT(view.barAtIndex(2)->growthAt(0.03), 0.5);
}

TEST(StackedBarGraph, AssistiveTechnologyReadsEveryBar)
{
    Graph graph(4);
    graph.view->setAccessibleName(QStringLiteral("Power history"));
    graph.view->show();
    graph.view->reload();
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(graph.view.get());
    ASSERT_NE(chart, nullptr);
    // The graph reads as a chart with one child per bar, named from the bar's title and described
    // by the delegate.
    EXPECT_EQ(chart->role(), QAccessible::Chart);
    EXPECT_EQ(chart->text(QAccessible::Name), QStringLiteral("Power history"));
    ASSERT_EQ(chart->childCount(), 4);
    QAccessibleInterface *bar = chart->child(3);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), QStringLiteral("B3"));
    EXPECT_EQ(bar->text(QAccessible::Description), QStringLiteral("total 9"));
    EXPECT_EQ(chart->indexOfChild(bar), 3);
    EXPECT_EQ(bar->parent(), chart);
    // Fewer bars after a reload: the old interfaces go, the new ones read afresh.
    graph.source.bars.removeLast();
    graph.view->reload();
    EXPECT_EQ(chart->childCount(), 3);
    EXPECT_EQ(chart->child(2)->text(QAccessible::Name), QStringLiteral("B2"));
}
