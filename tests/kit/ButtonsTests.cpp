/*
 * Tests MWButton's hover image swap, its toggle, tab and press-time click rules, its cursor and
 * its styled title. They also cover the Mavericks button cells' choice of theme, their outline
 * paths, their colours and where they place a title. The helpers send enter and leave events
 * straight to a button. pressAndRelease presses at (5, 5) and releases wherever the test says, so
 * a test can drag off before letting go. Theme checks compare bounding boxes and lightness figures
 * rather than pixels.
 */
#include "MWButton.h"
#include "MWMavericksButtonCell.h"
#include "MWPushButtonTheme.h"
#include "MWTexturedButtonTheme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void enter(MWButton &button)
{
    // sendEvent delivers at once, so the image swap can be checked on the next line without
    // running an event loop.
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(&button, &event);
}

void leave(MWButton &button)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &event);
}

// A press inside and a release wherever `releaseAt` says.
void pressAndRelease(MWButton &button, QPoint releaseAt)
{
    // (5, 5) lies inside the 30×30 buttons used below, so every press starts inside.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, releaseAt);
}
} // namespace

TEST(ButtonTest, NamedImageBringsItsHoverImage)
{
    MWButton withHover;
    withHover.setImageNamed(QStringLiteral("icon-anchored"));
    EXPECT_FALSE(withHover.image().isNull());
    EXPECT_FALSE(withHover.highlightedImage().isNull());

    MWButton without;
    without.setImageNamed(QStringLiteral("icon-statusitem")); // packaged without a hover image
    EXPECT_FALSE(without.image().isNull());
    EXPECT_TRUE(without.highlightedImage().isNull());
    // Entering a button that has no hover image must leave its image name as it was.
    enter(without);
    EXPECT_EQ(without.imageName(), QStringLiteral("icon-statusitem"));
}

TEST(ButtonTest, HoverSwapsAndLeavingRestores)
{
    MWButton button;
    button.resize(24, 24);
    button.setImageNamed(QStringLiteral("icon-dock"));
    enter(button);
    // The hover image is the base name with -hover appended.
    EXPECT_EQ(button.imageName(), QStringLiteral("icon-dock-hover"));
    leave(button);
    EXPECT_EQ(button.imageName(), QStringLiteral("icon-dock"));
    // Once leaving has restored the image, no saved default image is left behind.
    EXPECT_FALSE(button.defaultImage().has_value());
}

TEST(ButtonTest, DisabledButtonNeverTakesTheHoverImageButAlwaysGivesItBack)
{
    MWButton button;
    button.setImageNamed(QStringLiteral("icon-dock"));
    button.setEnabled(false);
    enter(button);
    EXPECT_EQ(button.imageName(), QStringLiteral("icon-dock"));

    button.setEnabled(true);
    enter(button);
    button.setEnabled(false); // disabled under the pointer
    leave(button);
    EXPECT_EQ(button.imageName(), QStringLiteral("icon-dock"));
}

TEST(ButtonTest, ImageSetWhileHoveredIsTheOneRestored)
{
    MWButton button;
    button.setImageNamed(QStringLiteral("icon-anchored"));
    enter(button);
    // The image set while the pointer is inside replaces the one saved on entry, so leaving must
    // bring back icon-undock rather than icon-anchored.
    button.setImage(
        MWButton::imageNamed(QStringLiteral("icon-undock")), false, QStringLiteral("icon-undock"));
    leave(button);
    EXPECT_EQ(button.imageName(), QStringLiteral("icon-undock"));
}

TEST(ButtonTest, ToggleAndTabButtonsActOnlyOnReleaseInside)
{
    MWButton toggle;
    toggle.resize(30, 30);
    toggle.setToggleButton(true);
    QSignalSpy toggleClicks(&toggle, &QAbstractButton::clicked);
    pressAndRelease(toggle, QPoint(5, 5));
    EXPECT_EQ(toggle.state(), Qt::Checked);
    pressAndRelease(toggle, QPoint(5, 5));
    EXPECT_EQ(toggle.state(), Qt::Unchecked);
    // (100, 100) lies outside the 30×30 button, so this release neither toggles nor clicks.
    pressAndRelease(toggle, QPoint(100, 100)); // dragged off before letting go
    EXPECT_EQ(toggle.state(), Qt::Unchecked);
    // Two clicks come from the two releases inside; the release outside adds none.
    EXPECT_EQ(toggleClicks.count(), 2);

    MWButton tab;
    tab.resize(30, 30);
    tab.setTabButton(true);
    QSignalSpy tabClicks(&tab, &QAbstractButton::clicked);
    pressAndRelease(tab, QPoint(5, 5));
    // (-20, 5) is left of the button. The Unchecked state expected afterwards shows that a click
    // inside does not check a tab button the way it checks a toggle.
    pressAndRelease(tab, QPoint(-20, 5));
    EXPECT_EQ(tabClicks.count(), 1);
    EXPECT_EQ(tab.state(), Qt::Unchecked);
}

TEST(ButtonTest, MixedToggleGoesOffAndActionOnMouseDownFiresOnPress)
{
    MWButton toggle;
    toggle.resize(30, 30);
    toggle.setToggleButton(true);
    toggle.setState(Qt::PartiallyChecked);
    // A mixed state is drawn highlighted, and a click takes it to Unchecked rather than Checked.
    EXPECT_TRUE(toggle.isHighlighted());
    pressAndRelease(toggle, QPoint(5, 5));
    EXPECT_EQ(toggle.state(), Qt::Unchecked);

    MWButton early;
    early.resize(30, 30);
    early.setActionOnMouseDown(true);
    QSignalSpy clicks(&early, &QAbstractButton::clicked);
    QTest::mousePress(&early, Qt::LeftButton, {}, QPoint(5, 5));
    // With action on mouse down, clicked fires on the press, and the release adds no second click.
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseRelease(&early, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ButtonTest, KeyboardClicksAreReportedLikeMouseClicks)
{
    MWButton button;
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The key event goes straight to the widget, so the button need not be shown for Space to
    // click it.
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ButtonTest, PointingCursorOnlyWithSomethingToPoint)
{
    MWButton bare;
    // A bare button sets no cursor of its own; asking for one, or giving it a title, yields the
    // pointing hand.
    EXPECT_FALSE(bare.testAttribute(Qt::WA_SetCursor));
    bare.setShowsCursor(true);
    EXPECT_EQ(bare.cursor().shape(), Qt::PointingHandCursor);

    MWButton titled;
    titled.setTitle(QStringLiteral("History"));
    EXPECT_EQ(titled.cursor().shape(), Qt::PointingHandCursor);
}

TEST(ButtonTest, EmptyTitleWithAColourStaysAnEmptyStyledTitle)
{
    MWButton button;
    button.setTitleColor(Qt::red);
    button.setTitle(QStringLiteral(""));
    // Setting a colour first keeps the empty title styled, not merely absent.
    EXPECT_TRUE(button.hasStyledTitle());
    EXPECT_TRUE(button.title().isEmpty());
}

TEST(ButtonThemeTest, CellsChooseTheirTheme)
{
    // Each temporary cell lives until the end of its full expression, so the dynamic_cast on its
    // theme runs while the cell still exists.
    const auto themeOf = [](const MWButtonCell &cell) { return cell.buttonTheme(); };
    EXPECT_NE(dynamic_cast<const MWPushButtonTheme *>(themeOf(MWMavericksButtonCell(1))), nullptr);
    EXPECT_NE(dynamic_cast<const MWTexturedButtonTheme *>(themeOf(MWMavericksButtonCell(11))), nullptr);
    // Cell 7 is expected to have no theme at all.
    EXPECT_EQ(themeOf(MWMavericksButtonCell(7)), nullptr);
}

TEST(ButtonThemeTest, OutlinePaths)
{
    const struct
    {
        const char *name;
        std::shared_ptr<MWMavericksButtonTheme> theme;
        QRectF frame;
        QRectF outline;
    } cases[] = {
        {"push", std::make_shared<MWPushButtonTheme>(), QRectF(0, 0, 100, 32), QRectF(7.5, 4.5, 85, 20)},
        {"textured", std::make_shared<MWTexturedButtonTheme>(), QRectF(0, 0, 80, 25),
            QRectF(0.5, 1.5, 79, 21)},
    };
    for (const auto &c : cases) {
        const std::optional<QPainterPath> path = c.theme->drawingPathForFrame(c.frame);
        ASSERT_TRUE(path.has_value()) << c.name;
        EXPECT_EQ(path->boundingRect(), c.outline) << c.name;
        EXPECT_TRUE(c.theme->strokeColor(false).has_value()) << c.name;
        EXPECT_TRUE(c.theme->backgroundGradient(true).has_value()) << c.name;
    }
    // The base theme has no outline, so a plain cell draws no frame.
    EXPECT_EQ(MWMavericksButtonTheme().drawingPathForFrame(QRectF(0, 0, 10, 10)), std::nullopt);
}

TEST(ButtonThemeTest, TitlesReadOnBothSchemes)
{
    const std::shared_ptr<MWMavericksButtonTheme> themes[]
        = {std::make_shared<MWPushButtonTheme>(), std::make_shared<MWTexturedButtonTheme>()};
    for (const auto &theme : themes) {
        for (const bool dark : {false, true}) {
            const QColor title = theme->titleAttributes(dark)->foreground;
            const QGradientStops stops = *theme->backgroundGradient(dark);
            // lightnessF runs from 0 to 1. The title must differ by more than 0.45 from the
            // gradient's last stop in both light and dark schemes.
            const double contrast = std::abs(title.lightnessF() - stops.last().second.lightnessF());
            EXPECT_GT(contrast, 0.45) << "dark " << dark;
        }
    }
    EXPECT_EQ(MWPushButtonTheme().titleAttributes(false)->kerning, -0.1);
}

TEST(ButtonCellTest, TexturedTitleIsCentredOneHigher)
{
    MWButton button;
    button.resize(80, 25);
    QImage image(80, 25, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const MWMavericksButtonCell cell(11);
    const QRectF drawn = cell.drawTitle(painter, QStringLiteral("Open"), QRectF(0, 0, 80, 25), button);
    // The expected y is half the height minus half the font's line height, minus 1. For a 16-pixel
    // line this gives 12.5 - 8 - 1 = 3.5.
    EXPECT_DOUBLE_EQ(drawn.y(), 25 * 0.5 - QFontMetricsF(button.font()).height() * 0.5 - 1);
}
