#include "APProgressView.h"
#include "MWAppearancePalette.h"
#include "PLScreenPixels.h"
#include "STDockPlacement.h"
#include "STWindowBackgroundView.h"

#include <QImage>
#include <QPainter>
#include <cctype>
#include <cmath>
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
            STDockAnchor::rect(QRect(1000, 0, 30, 22)), kScreen, QRect(865, 22, 300, 400), Arrow::Up, 150}));

// Before the panel tells where the icon is, the window goes to the end of
// the panel where the tray sits, without an arrow.
TEST(DockPlacementTest, AnUnknownIconDocksAtItsPanelsTrayEnd)
{
    const STDockAnchor unknown = STDockAnchor::unknown();
    // A top panel across the middle half of the screen.
    STDockPlacement placed = STDockPlacement::place(
        unknown, kWindow, kScreen, kBelowTopPanel, STDockPlacement::Shape(), QRect(360, 0, 720, 22));
    EXPECT_EQ(placed.frame, QRect(780, 22, 300, 400));
    EXPECT_EQ(placed.arrow, Arrow::None);
    // A bottom panel that ends at x 1000.
    placed = STDockPlacement::place(
        unknown, kWindow, kScreen, kAboveBottomPanel, STDockPlacement::Shape(), QRect(0, 878, 1000, 22));
    EXPECT_EQ(placed.frame, QRect(700, 478, 300, 400));
    // An upright panel on the left: beside it, at its bottom.
    placed = STDockPlacement::place(
        unknown, kWindow, kScreen, kBesideLeftPanel, STDockPlacement::Shape(), QRect(0, 0, 40, 900));
    EXPECT_EQ(placed.frame, QRect(40, 500, 300, 400));
    // A panel too short for the window: clamped into the screen.
    placed = STDockPlacement::place(
        unknown, kWindow, kScreen, kBelowTopPanel, STDockPlacement::Shape(), QRect(0, 0, 100, 22));
    EXPECT_EQ(placed.frame, QRect(0, 22, 300, 400));
    // Once the icon is known, the panel no longer matters.
    placed = STDockPlacement::place(STDockAnchor::rect(QRect(1000, 0, 30, 22)), kWindow, kScreen,
        kBelowTopPanel, STDockPlacement::Shape(), QRect(360, 0, 720, 22));
    EXPECT_EQ(placed.frame, QRect(865, 22, 300, 400));
    EXPECT_EQ(placed.arrow, Arrow::Up);
}

namespace {
// A panel host reports the click in device pixels; Qt places windows in
// logical ones. One 2560 × 1440 screen (or two, as QT_SCREEN_SCALE_FACTORS
// gives them) with a top panel 26 logical pixels high, and a 340 × 600
// window.
struct ScaledCase
{
    const char *name;
    QList<PLScreenPixels::Screen> screens;
    QRect available; // of the anchor's screen, logical
    QPoint deviceAnchor;
    QRect frame; // logical
    double arrowX;
};

class ScaledPlacementTest : public ::testing::TestWithParam<ScaledCase>
{
};
} // namespace

TEST_P(ScaledPlacementTest, TheArrowPointsAtTheIconAtEveryScale)
{
    const ScaledCase &c = GetParam();
    const QPoint logical = PLScreenPixels::toLogical(c.deviceAnchor, c.screens);
    const QRect screen = c.screens.constLast().logical;
    const STDockPlacement placement
        = STDockPlacement::place(STDockAnchor::point(logical), QSize(340, 600), screen, c.available);
    EXPECT_EQ(placement.frame, c.frame) << c.name;
    EXPECT_EQ(placement.arrow, Arrow::Up) << c.name;
    EXPECT_DOUBLE_EQ(placement.arrowX, c.arrowX) << c.name;
    // Back in device pixels, the tip is where the host was clicked.
    const double ratio = c.screens.constLast().ratio;
    const QPoint tip
        = PLScreenPixels::toDevice(placement.frame.topLeft() + QPoint(int(placement.arrowX), 0), c.screens);
    EXPECT_LE(std::abs(tip.x() - c.deviceAnchor.x()), ratio) << c.name;
    const QRect device = PLScreenPixels::toDevice(placement.frame, c.screens);
    EXPECT_TRUE(c.screens.constLast().device().contains(device)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ScaledPlacementTest,
    ::testing::Values(ScaledCase {"1x", {{QRect(0, 0, 2560, 1440), 1.0}}, QRect(0, 26, 2560, 1414),
                          QPoint(2397, 13), QRect(2220, 26, 340, 600), 177},
        ScaledCase {"1.25x", {{QRect(0, 0, 2048, 1152), 1.25}}, QRect(0, 26, 2048, 1126), QPoint(2397, 16),
            QRect(1708, 26, 340, 600), 210},
        ScaledCase {"1.5x", {{QRect(0, 0, 1707, 960), 1.5}}, QRect(0, 26, 1707, 934), QPoint(2397, 20),
            QRect(1367, 26, 340, 600), 231},
        ScaledCase {"2x", {{QRect(0, 0, 1280, 720), 2.0}}, QRect(0, 26, 1280, 694), QPoint(2397, 26),
            QRect(940, 26, 340, 600), 259},
        // QT_SCREEN_SCALE_FACTORS="1;2": a 1920 × 1080 screen at 1×, then
        // a 2560 × 1440 one at 2× to its right, whose corner stays at
        // device x 1920.
        ScaledCase {"second screen at 2x", {{QRect(0, 0, 1920, 1080), 1.0}, {QRect(1920, 0, 1280, 720), 2.0}},
            QRect(1920, 26, 1280, 694), QPoint(4400, 13), QRect(2860, 26, 340, 600), 300}),
    [](const ::testing::TestParamInfo<ScaledCase> &param) {
        std::string name = param.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(ScreenPixelsTest, PointsOffEveryScreenConvertByTheNearest)
{
    const QList<PLScreenPixels::Screen> screens = {{QRect(0, 0, 1280, 720), 2.0}};
    EXPECT_EQ(PLScreenPixels::toLogical(QPoint(2560, 100), screens), QPoint(1280, 50));
    EXPECT_EQ(PLScreenPixels::toLogical(QPoint(-10, -10), screens), QPoint(-5, -5));
    EXPECT_EQ(PLScreenPixels::toLogical(QPoint(7, 9), {}), QPoint(7, 9));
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
