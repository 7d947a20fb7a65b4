#include "MWAppearancePalette.h"
#include "MWHelpPopup.h"
#include "MWPopupPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "PollUntil.h"

namespace {
using Side = MWPopupPlacement::Side;

struct PlacementCase
{
    const char *name;
    QRect anchor;
    QSize size;
    Side preferred;
    QPoint origin;
    Side side;
};

// A 1920 × 1080 screen with a 26 px panel at the top; a 260 × 120 box and
// a gap of 4.
const QRect kAvailable(0, 26, 1920, 1054);
const QSize kBox(260, 120);
} // namespace

TEST(MWPopupPlacementTest, GoesOnThePreferredSideFlipsWithoutRoomThenClamps)
{
    const PlacementCase cases[] = {
        {"room on the right", QRect(100, 300, 20, 20), kBox, Side::Right, QPoint(124, 250), Side::Right},
        // Docked at the right edge: the box goes left of its control.
        {"right edge flips left", QRect(1880, 300, 20, 20), kBox, Side::Right, QPoint(1616, 250), Side::Left},
        {"left edge flips right", QRect(10, 300, 20, 20), kBox, Side::Left, QPoint(34, 250), Side::Right},
        // Near the panel: clamped down into the available area.
        {"under the panel", QRect(100, 30, 20, 20), kBox, Side::Right, QPoint(124, 26), Side::Right},
        // Near the bottom: clamped up.
        {"at the bottom", QRect(100, 1060, 20, 20), kBox, Side::Right, QPoint(124, 960), Side::Right},
        {"no room above flips below", QRect(500, 40, 20, 20), kBox, Side::Above, QPoint(380, 64),
            Side::Below},
        {"room above", QRect(500, 600, 20, 20), kBox, Side::Above, QPoint(380, 476), Side::Above},
        // Neither side has room (a box wider than half the screen around a
        // control in the middle): the preferred side, clamped.
        {"no room either side", QRect(900, 300, 120, 20), QSize(1000, 120), Side::Right, QPoint(920, 250),
            Side::Right},
    };
    for (const PlacementCase &c : cases) {
        const MWPopupPlacement placed = MWPopupPlacement::place(c.anchor, c.size, kAvailable, c.preferred, 4);
        EXPECT_EQ(placed.origin, c.origin) << c.name;
        EXPECT_EQ(placed.side, c.side) << c.name;
        EXPECT_TRUE(kAvailable.contains(QRect(placed.origin, c.size))) << c.name;
    }
    // An unknown screen: where the preferred side puts it.
    EXPECT_EQ(MWPopupPlacement::place(QRect(1880, 300, 20, 20), kBox, QRect(), Side::Right, 4).origin,
        QPoint(1904, 250));
}

namespace {
class MWHelpPopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(400, 300);
        button = new QPushButton(QStringLiteral("?"), &window);
        button->setGeometry(20, 20, 24, 24);
        other = new QPushButton(QStringLiteral("Other"), &window);
        other->setGeometry(100, 200, 80, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject::connect(button, &QPushButton::clicked, &window, [this] { help.toggle(button); });
    }

    // A press and release at a global point, as the pointer gives it: to the
    // open popup while there is one (it holds the pointer), else to the
    // widget under it.
    void clickAt(const QPoint &global)
    {
        QWidget *target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::widgetAt(global);
        ASSERT_NE(target, nullptr);
        const QPoint local = target->mapFromGlobal(global);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
        QCoreApplication::processEvents();
        QWidget *releaseTarget = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                   : QApplication::widgetAt(global);
        if (releaseTarget)
            QTest::mouseRelease(
                releaseTarget, Qt::LeftButton, Qt::NoModifier, releaseTarget->mapFromGlobal(global));
    }
    QPoint centreOf(QWidget *widget) const { return widget->mapToGlobal(widget->rect().center()); }

    QWidget window;
    QPushButton *button = nullptr;
    QPushButton *other = nullptr;
    MWHelpPopup help {QStringLiteral("<p>What the health means.</p>")};
};
} // namespace

TEST_F(MWHelpPopupTest, EveryWayOfClosingLeavesNoPopupBehind)
{
    const auto open = [&] {
        button->click();
        ASSERT_TRUE(help.isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), &help);
    };
    const auto closedForGood = [&](const char *how) {
        EXPECT_FALSE(help.isVisible()) << how;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << how;
    };

    open();
    QTest::keyClick(&help, Qt::Key_Escape);
    closedForGood("Esc");

    open();
    clickAt(window.mapToGlobal(QPoint(300, 100)));
    closedForGood("a click outside");

    open();
    clickAt(centreOf(&help));
    closedForGood("a click on the box");

    // The second press on its own control closes it and does not open it
    // again.
    open();
    clickAt(centreOf(button));
    closedForGood("its control again");

    // A click on another control closes the box. (Handing that press on
    // to the control is Qt's own replay, done for presses that come from
    // the window system; the end-to-end test sees it.)
    open();
    clickAt(centreOf(other));
    closedForGood("another control");

    // Its window going away takes it along.
    open();
    window.hide();
    closedForGood("its window hidden");
}

TEST_F(MWHelpPopupTest, StaysInsideTheScreenBesideItsControl)
{
    const QRect available = window.screen()->availableGeometry();
    button->click();
    EXPECT_GE(help.x(), button->mapToGlobal(QPoint(button->width(), 0)).x());
    help.close();

    // A control at the screen's right edge: the box opens to its left.
    window.move(available.right() + 1 - window.width(), available.top());
    button->move(window.width() - button->width(), 20);
    QTest::qWait(0);
    button->click();
    ASSERT_TRUE(help.isVisible());
    EXPECT_TRUE(available.contains(help.geometry())) << help.geometry().x() << "+" << help.width();
    EXPECT_LE(help.geometry().right(), button->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_FALSE(help.label()->text().isEmpty());
}

// The box is a window of its own: it takes the scheme of the window its
// button sits in, not the application's.
TEST_F(MWHelpPopupTest, TakesTheSchemeOfItsButtonsWindow)
{
    for (bool dark : {true, false}) {
        window.setPalette(mw_appearancePalette(dark));
        button->click();
        ASSERT_TRUE(help.isVisible());
        EXPECT_EQ(help.palette().color(QPalette::Window), mw_appearancePalette(dark).color(QPalette::Window));
        EXPECT_EQ(help.label()->palette().color(QPalette::WindowText),
            mw_appearancePalette(dark).color(QPalette::WindowText));
        help.close();
    }
}
