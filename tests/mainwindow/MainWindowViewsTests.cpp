#include "APProgressView.h"
#include "MWAppearancePalette.h"
#include "STDockPlacement.h"
#include "STWindowBackgroundView.h"

#include <QImage>
#include <QPainter>
#include <climits>
#include <gtest/gtest.h>

namespace {
using Arrow = STDockPlacement::Arrow;

// A 1440 × 900 screen; the panel strips are 22 pixels.
const QRect kScreen(0, 0, 1440, 900);
const QRect kBelowTopPanel(0, 22, 1440, 878);
const QRect kAboveBottomPanel(0, 0, 1440, 878);
const QRect kBesideLeftPanel(40, 0, 1400, 900);
const QRect kBesideRightPanel(0, 0, 1400, 900);
const QSize kWindow(300, 400);

struct PlacementCase
{
    const char *name;
    STDockAnchor anchor;
    QRect available;
    QRect frame;
    Arrow arrow;
    double arrowX; // ignored without an arrow
};

class DockPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};
} // namespace

TEST_P(DockPlacementTest, PlacesTheWindowAtTheIcon)
{
    const PlacementCase &c = GetParam();
    const STDockPlacement placement = STDockPlacement::place(c.anchor, kWindow, kScreen, c.available);
    EXPECT_EQ(placement.frame, c.frame) << c.name;
    EXPECT_EQ(placement.arrow, c.arrow) << c.name;
    if (c.arrow != Arrow::None) {
        EXPECT_DOUBLE_EQ(placement.arrowX, c.arrowX) << c.name;
    }
    EXPECT_TRUE(c.available.contains(placement.frame)) << c.name;
}

// An item 30 wide at x 1000 on the menu bar's bottom edge at 878 in
// y-up coordinates lies at y 0 with height 22 in screen coordinates; the
// window's top then meets the bar and its x is 1000 + 15 - 150.
INSTANTIATE_TEST_SUITE_P(Table, DockPlacementTest,
    ::testing::Values(PlacementCase {"under a top panel", STDockAnchor::rect(QRect(1000, 0, 30, 22)),
                          kBelowTopPanel, QRect(865, 22, 300, 400), Arrow::Up, 150},
        PlacementCase {"above a bottom panel", STDockAnchor::rect(QRect(1000, 878, 30, 22)),
            kAboveBottomPanel, QRect(865, 478, 300, 400), Arrow::Down, 150},
        PlacementCase {"clamped at the right edge", STDockAnchor::rect(QRect(1400, 0, 24, 22)),
            kBelowTopPanel, QRect(1140, 22, 300, 400), Arrow::Up, 272},
        PlacementCase {"clamped at the right edge, arrow kept off the corner",
            STDockAnchor::rect(QRect(1420, 0, 20, 22)), kBelowTopPanel, QRect(1140, 22, 300, 400), Arrow::Up,
            300 - 25.5},
        PlacementCase {"clamped at the left edge", STDockAnchor::rect(QRect(10, 0, 24, 22)), kBelowTopPanel,
            QRect(0, 22, 300, 400), Arrow::Up, 25.5},
        PlacementCase {"a clicked point under a top panel", STDockAnchor::point(QPoint(700, 11)),
            kBelowTopPanel, QRect(550, 23, 300, 400), Arrow::Up, 150},
        PlacementCase {"a clicked point above a bottom panel", STDockAnchor::point(QPoint(700, 889)),
            kAboveBottomPanel, QRect(550, 477, 300, 400), Arrow::Down, 150},
        PlacementCase {"beside a left panel", STDockAnchor::rect(QRect(8, 500, 24, 24)), kBesideLeftPanel,
            QRect(40, 312, 300, 400), Arrow::None, 0},
        PlacementCase {"beside a right panel, clamped at the bottom",
            STDockAnchor::rect(QRect(1408, 880, 24, 20)), kBesideRightPanel, QRect(1100, 500, 300, 400),
            Arrow::None, 0},
        PlacementCase {"unknown: top right of the available area", STDockAnchor::unknown(), kBelowTopPanel,
            QRect(1140, 22, 300, 400), Arrow::None, 0},
        PlacementCase {"unknown with the panel at the bottom: bottom right", STDockAnchor::unknown(),
            kAboveBottomPanel, QRect(1140, 478, 300, 400), Arrow::None, 0},
        PlacementCase {"a point at (0, 0) is unknown", STDockAnchor::point(QPoint(0, 0)), kBelowTopPanel,
            QRect(1140, 22, 300, 400), Arrow::None, 0},
        PlacementCase {"a panel without a strut, icon near the top",
            STDockAnchor::rect(QRect(1000, 0, 30, 22)), kScreen, QRect(865, 22, 300, 400), Arrow::Up, 150},
        // Any int may come over D-Bus: held to the screen, never overflowing.
        PlacementCase {"a point at INT_MAX", STDockAnchor::point(QPoint(INT_MAX, INT_MAX)), kAboveBottomPanel,
            QRect(1140, 478, 300, 400), Arrow::Down, 274.5},
        PlacementCase {"a point at INT_MIN", STDockAnchor::point(QPoint(INT_MIN, INT_MIN)), kBelowTopPanel,
            QRect(0, 22, 300, 400), Arrow::Up, 25.5},
        PlacementCase {"a point at INT_MAX, INT_MIN", STDockAnchor::point(QPoint(INT_MAX, INT_MIN)),
            kBelowTopPanel, QRect(1140, 22, 300, 400), Arrow::Up, 274.5},
        PlacementCase {"an icon far beyond the screen",
            STDockAnchor::rect(QRect(INT_MAX - 30, INT_MAX - 22, 30, 22)), kAboveBottomPanel,
            QRect(1140, 478, 300, 400), Arrow::Down, 274.5}));

// Whatever a panel reports, the sums stay in range (the sanitizer build
// checks each one) and the window keeps its size.
TEST(DockPlacementExtremes, AnyReportedIconGivesAWindowOfItsOwnSize)
{
    const STDockAnchor anchors[] = {
        STDockAnchor::point(QPoint(INT_MAX, INT_MAX)),
        STDockAnchor::point(QPoint(INT_MIN, INT_MIN)),
        STDockAnchor::point(QPoint(INT_MIN, INT_MAX)),
        STDockAnchor::rect(QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX))),
        STDockAnchor::rect(QRect(QPoint(INT_MAX - 1, INT_MIN), QPoint(INT_MAX, INT_MIN + 1))),
    };
    for (const STDockAnchor &anchor : anchors)
        for (const QRect &available : {kBelowTopPanel, kAboveBottomPanel, kBesideLeftPanel, kScreen}) {
            const STDockPlacement placement = STDockPlacement::place(anchor, kWindow, kScreen, available);
            EXPECT_EQ(placement.frame.size(), kWindow);
            EXPECT_GE(placement.arrowX, 0);
            EXPECT_LE(placement.arrowX, kWindow.width());
            EXPECT_TRUE(kScreen.intersects(placement.frame))
                << placement.frame.x() << "," << placement.frame.y();
        }
}

TEST(WindowBackgroundViewTest, BodyLiesArrowHeightInsideTheInsetBounds)
{
    STWindowBackgroundView view;
    view.resize(300, 400);
    const QRectF body = view.bodyPath().boundingRect();
    // 1.5 inset plus 8 for the arrow: 9.5 on every side, the top included
    // while no arrow is drawn.
    EXPECT_DOUBLE_EQ(body.left(), 9.5);
    EXPECT_DOUBLE_EQ(body.top(), 9.5);
    EXPECT_DOUBLE_EQ(body.right(), 290.5);
    EXPECT_DOUBLE_EQ(body.bottom(), 390.5);
}

TEST(WindowBackgroundViewTest, ArrowReachesTheInsetEdgeAtTheChosenSide)
{
    STWindowBackgroundView view;
    view.resize(300, 400);
    view.setShowsArrow(true);
    QRectF body = view.bodyPath().boundingRect();
    EXPECT_DOUBLE_EQ(body.top(), 1.5);
    EXPECT_DOUBLE_EQ(body.bottom(), 390.5);
    // Tip at floor(cx), base from floor(cx - 11) to floor(cx + 11).
    EXPECT_TRUE(view.bodyPath().contains(QPointF(150, 3)));
    EXPECT_FALSE(view.bodyPath().contains(QPointF(140, 3)));

    view.setArrowEdge(STWindowBackgroundView::ArrowEdge::Bottom);
    view.setArrowX(60.0);
    body = view.bodyPath().boundingRect();
    EXPECT_DOUBLE_EQ(body.top(), 9.5);
    EXPECT_DOUBLE_EQ(body.bottom(), 398.5);
    EXPECT_TRUE(view.bodyPath().contains(QPointF(60, 397)));
    EXPECT_FALSE(view.bodyPath().contains(QPointF(150, 397)));
}

TEST(WindowBackgroundViewTest, BandsAndBodyFollowTheScheme)
{
    STWindowBackgroundView view;
    view.resize(300, 400);
    view.setDrawsShadow(false);
    for (const bool dark : {false, true}) {
        view.setPalette(mw_appearancePalette(dark));
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.draw(painter);
        painter.end();
        const QColor middle = image.pixelColor(150, 200);
        const QColor band = image.pixelColor(150, 25);
        EXPECT_EQ(middle.lightnessF() > 0.5, !dark) << "dark " << dark;
        EXPECT_EQ(band.lightnessF() > 0.5, !dark) << "dark " << dark;
        // The corners outside the body stay clear.
        EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    }
}

TEST(ProgressViewTest, ChargeThresholdsAreSinglePrecision)
{
    APProgressView view;
    view.setFillColors(APProgressView::FillColors {{0.0f, Qt::red}, {0.4f, Qt::blue}, {0.7f, Qt::green}});
    const struct
    {
        double value;
        std::optional<QColor> color;
    } cases[] = {
        {0.0, QColor(Qt::red)},
        {0.39, QColor(Qt::red)},
        {0.4, QColor(Qt::red)}, // 0.4f is 0.4000000059604645
        {0.41, QColor(Qt::blue)},
        {0.7, QColor(Qt::green)}, // 0.7f is 0.699999988079071
        {1.5, QColor(Qt::green)},
        {-0.1, std::nullopt},
    };
    for (const auto &c : cases) {
        view.setDoubleValue(c.value);
        EXPECT_EQ(view.currentFillColor(), c.color) << c.value;
    }
}

TEST(ProgressViewTest, WithoutThresholdsTheSingleColourServes)
{
    APProgressView view;
    EXPECT_EQ(view.currentFillColor(), std::nullopt);
    view.setFillColor(Qt::magenta);
    EXPECT_EQ(view.currentFillColor(), QColor(Qt::magenta));
}

TEST(ProgressViewTest, DrawsTrackAloneAtZeroAndAFullBarAboveOne)
{
    APProgressView view;
    view.resize(100, 10);
    view.setFillColor(Qt::blue);
    const auto render = [&view] {
        QImage image(100, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.draw(painter, QRectF(0, 0, 100, 10));
        return image;
    };
    view.setDoubleValue(0);
    EXPECT_EQ(render().pixel(50, 5), view.trackColor().rgba());
    view.setDoubleValue(1.7);
    const QImage full = render();
    EXPECT_EQ(full.pixel(95, 5), QColor(Qt::blue).rgba());
    EXPECT_EQ(full.pixelColor(0, 0).alpha(), 0); // still clipped to the rounded track
}
