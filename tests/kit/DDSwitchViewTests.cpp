/*
 * Tests DDSwitchView, first as pure geometry from DDSwitchGeometry::make, then as a widget through
 * a fixture. The fixture gives the view a settings file in its own folder, names it keepAbove and
 * records the state-did-change block and the stateChanged signal in separate lists. These lists
 * let each test tell which reports a change made. The widget tests cover which changes report or
 * persist under the key Switch_keepAbove, and how disabled input and a release outside are
 * ignored. They also cover keyboard toggling, the accessible name, value and press action, the
 * sliding handle and the dark artwork. Pixel checks render the view onto a transparent image and
 * read alpha or lightness at points measured from the switch's top-right corner.
 */
#include "DDSwitchView.h"
#include "PollUntil.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The x positions of the handle and background in each state; the y values are fixed in the test
// itself.
struct FrameCase
{
    double width;
    QSizeF background;
    QSizeF container;
    QSizeF handle;
    double handleOnX, handleOffX, backgroundOnX, backgroundOffX;
};

class SwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings file lives in a folder made for this fixture, so the key checks below see
        // only what this view wrote.
        settingsPath = TestEnvironment::makeFolder(QStringLiteral("switch")) + QStringLiteral("/Ampora.conf");
        view.setSettingsPath(settingsPath);
        view.setObjectName(QStringLiteral("keepAbove"));
        view.resize(view.sizeHint());
        // The block also checks that the sender is this view. Block calls and signal values go to
        // separate lists, so a test can tell the two reports apart.
        view.setStateDidChangeBlock([this](DDSwitchView *sender, bool on) {
            EXPECT_EQ(sender, &view);
            blockCalls << on;
        });
        QObject::connect(&view, &DDSwitchView::stateChanged, &view, [this](bool on) { actions << on; });
    }

    QString storedText() const { return QString::fromUtf8(TestEnvironment::readFile(settingsPath)); }

    void click(QPoint at = QPoint(-1, -1))
    {
        // The default of (-1, -1) stands for the centre of the switch bounds.
        if (at.x() < 0)
            at = view.switchBounds().center().toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at);
    }

    QImage rendered()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A transparent start means the alpha read later is the switch's own opacity.
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    QString settingsPath;
    DDSwitchView view;
    QList<bool> blockCalls;
    QList<bool> actions;
};

QAccessibleInterface *accessibleOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}
} // namespace

TEST(DDSwitchGeometryTest, StateFramesFollowTheWidthAndTheImageSizes)
{
    const FrameCase cases[] = {
        // A 50-point switch with a 20-point handle.
        {50, {97, 24}, {50, 24}, {20, 20}, 33, -3, 0, -47},
        // The project's own artwork.
        {54, {105, 24}, {54, 24}, {28, 28}, 29, -3, 0, -51},
        {30, {57, 16}, {30, 16}, {16, 16}, 17, -3, 0, -27},
    };
    for (const FrameCase &c : cases) {
        SCOPED_TRACE(c.width);
        const DDSwitchGeometry g = DDSwitchGeometry::make(c.width, c.background, c.container, c.handle);
        EXPECT_EQ(g.handleOnFrame, QRectF(c.handleOnX, -1, c.handle.width(), c.handle.height()));
        EXPECT_EQ(g.handleOffFrame, QRectF(c.handleOffX, -1, c.handle.width(), c.handle.height()));
        EXPECT_EQ(
            g.backgroundOnFrame, QRectF(c.backgroundOnX, 0, c.background.width(), c.background.height()));
        EXPECT_EQ(
            g.backgroundOffFrame, QRectF(c.backgroundOffX, 0, c.background.width(), c.background.height()));
        EXPECT_EQ(g.containerFrame, QRectF(0, 4, c.container.width(), c.container.height()));
    }
}

TEST_F(SwitchTest, StartsOnAndSitsInTheFramesOfItsState)
{
    EXPECT_TRUE(view.isOn());
    EXPECT_EQ(view.handleFrame(), view.geometryOfParts().handleOnFrame);
    view.setOn(false, true, false);
    EXPECT_EQ(view.handleFrame(), view.geometryOfParts().handleOffFrame);
    EXPECT_EQ(view.backgroundFrame(), view.geometryOfParts().backgroundOffFrame);
    // The handle overhangs the bounds, so the widget leaves room for it.
    const QRectF handleInWidget(view.switchBounds().left() + view.handleFrame().x(), 0, 1, 1);
    EXPECT_GE(handleInWidget.left(), 0);
}

TEST_F(SwitchTest, MirroringAValueNeverReportsButTheUserChangeDoesEverything)
{
    view.setPersistValue(true);
    // Setting the state in code, even with persistence on, must not call the block, emit the
    // signal or write the key.
    view.setOn(false);
    view.setOn(true, true);
    EXPECT_TRUE(blockCalls.isEmpty());
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_FALSE(QSettings(settingsPath, QSettings::IniFormat).contains(QStringLiteral("Switch_keepAbove")));

    view.show();
    // Only the user's click reports through both channels and stores false under Switch_keepAbove.
    click();
    EXPECT_FALSE(view.isOn());
    EXPECT_EQ(blockCalls, QList<bool> {false});
    EXPECT_EQ(actions, QList<bool> {false});
    EXPECT_TRUE(storedText().contains(QStringLiteral("Switch_keepAbove=false"))) << qPrintable(storedText());
}

TEST_F(SwitchTest, WithoutPersistenceAClickLeavesTheSettingsAlone)
{
    view.show();
    click();
    EXPECT_EQ(actions, QList<bool> {false});
    EXPECT_FALSE(QSettings(settingsPath, QSettings::IniFormat).contains(QStringLiteral("Switch_keepAbove")));
}

TEST_F(SwitchTest, PersistenceTakesTheStoredStateOnlyWhenThereIsOne)
{
    view.setOn(false);
    view.setPersistValue(true);
    // With no stored value, turning persistence on keeps the current state.
    EXPECT_FALSE(view.isOn()) << "nothing stored: unchanged";

    DDSwitchView stored;
    stored.setSettingsPath(settingsPath);
    stored.setIdentifier(QStringLiteral("keepAbove"));
    stored.setOn(true);
    // The value is written after setOn(true) and before persistence is turned on, so turning it on
    // must load false from the file.
    QSettings(settingsPath, QSettings::IniFormat).setValue(QStringLiteral("Switch_keepAbove"), false);
    stored.setPersistValue(true);
    EXPECT_FALSE(stored.isOn());
    EXPECT_TRUE(blockCalls.isEmpty()) << "loading is silent";
}

TEST_F(SwitchTest, ADisabledSwitchIgnoresClicksKeysAndAssistiveTechnologyAndIsDrawnAtHalfOpacity)
{
    view.show();
    view.setFocus();
    const QImage enabledImage = rendered();
    view.setEnabled(false);
    // Mouse, key, direct press and the accessible action are each tried while disabled, and none
    // may change the state.
    click();
    QTest::keyClick(&view, Qt::Key_Space);
    view.performPress();
    accessibleOf(&view)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(view.isOn());
    EXPECT_TRUE(actions.isEmpty());

    const QImage disabledImage = rendered();
    // 11 left of and 12 below the top-right corner lies on the handle in the on state. It is fully
    // opaque when enabled and about 128 of 255, half, when disabled.
    const QPoint handleCentre = view.switchBounds().topRight().toPoint() + QPoint(-11, 12);
    const int enabledAlpha = qAlpha(enabledImage.pixel(handleCentre));
    const int disabledAlpha = qAlpha(disabledImage.pixel(handleCentre));
    EXPECT_EQ(enabledAlpha, 255);
    EXPECT_NEAR(disabledAlpha, 128, 2);
}

TEST_F(SwitchTest, AReleaseOutsideTheSwitchDoesNotToggleIt)
{
    view.show();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, view.switchBounds().center().toPoint());
    // The release lands 20 past the right edge, so the press inside must not toggle.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() + 20, 5));
    EXPECT_TRUE(view.isOn());
    EXPECT_TRUE(actions.isEmpty());
}

TEST(SwitchKeyboardTest, SpaceAndEnterToggleItWhenItHasTheFocus)
{
    QWidget window;
    auto *before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    auto *view = new DDSwitchView(&window);
    view->move(0, 20);
    QList<bool> actions;
    QObject::connect(view, &DDSwitchView::stateChanged, view, [&actions](bool on) { actions << on; });
    window.show();
    // The window must be active for Tab to move the focus, and the test stops if it never becomes
    // active.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // Tab reaches it like any other control.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(view->hasFocus());

    // Starting on, the three keys give off, on, off.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(view, key);
    EXPECT_EQ(actions, (QList<bool> {false, true, false}));
    EXPECT_FALSE(view->isOn());
}

TEST_F(SwitchTest, AssistiveTechnologySeesAButtonNamedAfterItsState)
{
    QAccessibleInterface *accessible = accessibleOf(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // With no accessible name set, the state is part of the name.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Switch View: On"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    EXPECT_EQ(accessible->actionInterface()->actionNames(),
        QStringList {QAccessibleActionInterface::pressAction()});

    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(view.isOn());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Switch View: Off"));
    EXPECT_FALSE(accessible->state().checked);
    EXPECT_EQ(actions, QList<bool> {false});

    accessible->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    // Only the press action is handled; increase leaves the switch as it was.
    EXPECT_FALSE(view.isOn()) << "other actions are ignored";
}

TEST_F(SwitchTest, AssistiveTechnologyNamesASwitchByItsCaptionAndReadsTheStateApart)
{
    view.setAccessibleName(QStringLiteral("Keep window above"));
    QAccessibleInterface *accessible = accessibleOf(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Keep window above"));
    // Once a caption is set it stays the name, and the state moves to the value.
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("On"));
    EXPECT_TRUE(accessible->state().checked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Keep window above"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Off"));
    EXPECT_FALSE(accessible->state().checked);
}

TEST_F(SwitchTest, TheChangeIsReportedAtOnceWhileTheHandleSlides)
{
    view.show();
    click();
    ASSERT_EQ(actions, QList<bool> {false});
    // The change is reported at the click while the handle is still between its frames.
    EXPECT_TRUE(view.isAnimating());
    EXPECT_NE(view.handleFrame(), view.geometryOfParts().handleOffFrame);
    // Polls for up to 2 seconds for the slide to end, after which the handle must rest exactly on
    // its off frame.
    ASSERT_EVENTUALLY_TRUE(!view.isAnimating(), 2000);
    EXPECT_EQ(view.handleFrame(), view.geometryOfParts().handleOffFrame);

    // Without animation, or while hidden, the handle jumps.
    view.setOn(true, false, false);
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.handleFrame(), view.geometryOfParts().handleOnFrame);
    view.hide();
    view.setOn(false, false, true);
    // Hidden, the view is expected not to animate even though this call differs from the one
    // above.
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.handleFrame(), view.geometryOfParts().handleOffFrame);
}

TEST_F(SwitchTest, ADarkWindowGetsTheDarkArtwork)
{
    view.setOn(false, true, false);
    // 8 left of and 12 below the top-right corner lies on the track's off area.
    const QPoint offArea = view.switchBounds().topRight().toPoint() + QPoint(-8, 12);
    const int lightLightness = QColor(rendered().pixel(offArea)).lightness();

    QPalette dark = view.palette();
    // 0x2b is 43, so the dark track must sit between 58 (43 + 15) and 110 in lightness, while the
    // light track must be above 160.
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    view.setPalette(dark);
    const int darkLightness = QColor(rendered().pixel(offArea)).lightness();
    EXPECT_GT(lightLightness, 160);
    EXPECT_LT(darkLightness, 110);
    EXPECT_GT(darkLightness, 0x2b + 15) << "the track stands out from a dark window";
}
