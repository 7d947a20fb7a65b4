/*
 * Tests for the notification windows: their placement in a stack below the panel at the right
 * screen edge, text truncation and label layout, button widths, replacement of a repeated notice,
 * the fade on close, and the click-and-drag gesture. A global environment publishes one
 * MWNotificationCenter for the whole run, which the windows post on and the stack observes. Posted
 * listens on that centre for reports about one window. Pointer feeds synthetic mouse events to a
 * window's content view in global coordinates. Stack tests deliver through an
 * MWUserNotificationCenter with an MWNWindowStack installed, and check the controllers' order,
 * their frames and the delegate's calls.
 */
#include "APNotificationNames.h"
#include "AccessibleTree.h"
#include "MWNBackgroundView.h"
#include "MWNWindowStack.h"
#include "MWNotificationCenter.h"
#include "MWUserNotificationCenter.h"
#include "MWUserNotificationWindowController.h"
#include "NotificationTestSupport.h"
#include "PLSharedInstance.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The app's notification centre, published as the app delegate does, for
// the windows to post on and the stack to observe.
class AppNotificationCenter : public ::testing::Environment
{
public:
    // This runs once before any test. The centre exists before it is wrapped for publishing, so
    // the published wrapper is never given a dangling pointer.
    void SetUp() override
    {
        m_center = std::make_unique<MWNotificationCenter>();
        m_published = std::make_unique<PLSharedInstance<MWNotificationCenter>>(m_center.get());
    }
    void TearDown() override
    {
        // The wrapper is reset before the centre it was given, which is the reverse of SetUp's
        // order.
        m_published.reset();
        m_center.reset();
    }

private:
    std::unique_ptr<MWNotificationCenter> m_center;
    std::unique_ptr<PLSharedInstance<MWNotificationCenter>> m_published;
};
// AddGlobalTestEnvironment takes ownership of the environment. Registering it in a namespace-scope
// initialiser means it is in place before the tests run. The variable exists only for that side
// effect.
[[maybe_unused]] const ::testing::Environment *const kAppNotificationCenter
    = ::testing::AddGlobalTestEnvironment(new AppNotificationCenter);

// Every window test shares the fixed title. An empty subtitle or informativeText lets a test check
// that the matching label hides.
MWUserNotification notificationWith(const QString &subtitle, const QString &informativeText)
{
    MWUserNotification notification;
    notification.setTitle(QStringLiteral("Ampora"));
    notification.setSubtitle(subtitle);
    notification.setInformativeText(informativeText);
    return notification;
}

// Counts the background view's notifications about one window.
struct Posted
{
    explicit Posted(const QWidget *window)
    {
        // Listens for both activation and close reports, and keeps only those whose object is this
        // window, so reports about other windows in a stack are not counted. names keeps them in
        // arrival order, which tests compare as a whole list.
        MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter();
        for (const QString &name :
            {MWUserNotificationDidActivateNotification, MWUserNotificationCloseWindowNotification})
            center->addObserver(name, &context, [this, window](const MWNotification &n) {
                if (n.object == window)
                    names.append(n.name);
            });
    }
    QObject context;
    QStringList names;
};

// Drives the background view the way a pointer would: positions are global,
// and the view sees them relative to wherever the window is now. Under a
// window manager a move is applied a little later than asked for: with
// `lagging` the view sees each position relative to where the window stood
// one event earlier.
class Pointer
{
public:
    // m_serverTopLeft starts at the window's position at construction, so the first lagging event
    // is measured from where the window then stood.
    explicit Pointer(QWidget *view, bool lagging = false)
        : m_view(view)
        , m_lagging(lagging)
        , m_serverTopLeft(view->window()->geometry().topLeft())
    { }

    void press(QPoint global) { send(QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton); }
    void moveTo(QPoint global) { send(QEvent::MouseMove, global, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint global) { send(QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton); }

private:
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // asked is read before the event is handled, and m_serverTopLeft is set to it afterwards,
        // so a lagging event is measured from the position before the previous event. Example: the
        // window is at x 1000, and the pointer moves to 1140 and then to 1180. If the view moved
        // the window to 1040 after the first move, the second move gives a local x of 140 without
        // lagging (1180 − 1040) and 180 with it (1180 − 1000).
        const QPoint asked = m_view->window()->geometry().topLeft();
        const QPointF local = QPointF(global - (m_lagging ? m_serverTopLeft : asked));
        QMouseEvent event(type, local, local, QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_view, &event);
        m_serverTopLeft = asked;
    }
    QWidget *m_view;
    bool m_lagging;
    QPoint m_serverTopLeft;
};

// One past the last pixel column: x plus width, so a 1440-wide screen at 0 gives 1440. A window
// that slides off ends with its left edge here.
int primaryScreenRight()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return screen.x() + screen.width();
}
} // namespace

TEST(NotificationWindowGeometry, StacksBelowThePanelAtTheRightEdge)
{
    // 1440 × 900 with a 22-pixel panel: windows of height 80 hang 10 below
    // the panel and one height plus 10 apart.
    const QRect screen(0, 0, 1440, 900);
    const QRect window(0, 0, 344, 80);
    // Each top is the panel's 22 plus a gap of 10, then one height of 80 plus 10 more per index:
    // 32, 122, 212. x leaves a 14-pixel right margin: 1440 − 344 − 14 = 1082.
    const int tops[] = {32, 122, 212};
    for (int index = 0; index < 3; ++index) {
        const QRect frame = MWNWindowStack::screenFrameWithWindowFrame(window, index, screen, 22);
        EXPECT_EQ(frame, QRect(1440 - 344 - 14, tops[index], 344, 80)) << index;
    }
    // A primary screen right of another one keeps the windows on it.
    EXPECT_EQ(MWNWindowStack::screenFrameWithWindowFrame(window, 0, QRect(1920, 0, 1440, 900), 30),
        QRect(1920 + 1440 - 344 - 14, 40, 344, 80));
    // The offscreen screen has no panel: the default thickness.
    EXPECT_EQ(MWNWindowStack::statusBarThickness(QGuiApplication::primaryScreen()), 22);
    // A null screen gets the same default as a screen with no panel.
    EXPECT_EQ(MWNWindowStack::statusBarThickness(nullptr), 22);
}

TEST(NotificationWindowGeometry, WindowsOfDifferentHeightsNeverOverlap)
{
    const QRect screen(0, 0, 1440, 900);
    const std::vector<QSize> sizes {QSize(344, 80), QSize(344, 132), QSize(300, 80), QSize(344, 97)};
    const std::vector<QRect> frames = MWNWindowStack::stackedFrames(sizes, screen, 22);
    ASSERT_EQ(frames.size(), sizes.size());
    // Tops add the real heights: 32, then 32 + 80 + 10 = 122, then 122 + 132 + 10 = 264, then 264
    // + 80 + 10 = 354. Widths differ, so each x is taken from that window's own width against the
    // 14-pixel margin.
    const int tops[] = {32, 122, 264, 354};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(
            frames[i], QRect(1440 - sizes[i].width() - 14, tops[i], sizes[i].width(), sizes[i].height()))
            << i;
        if (i > 0) {
            // QRect::bottom() is top + height − 1, so the gap is top − bottom − 1. For the first
            // pair that is 122 − 111 − 1 = 10.
            EXPECT_EQ(frames[i].top() - frames[i - 1].bottom() - 1, 10) << "a gap of 10 below " << i - 1;
        }
    }
}

TEST(NotificationWindowText, InformativeTextIsCutAfterSixtyUnits)
{
    const QString sixty(60, QLatin1Char('x'));
    const struct
    {
        QString text;
        QString shown;
    } cases[] = {
        {sixty, sixty},
        {sixty + QLatin1Char('y'), sixty + QStringLiteral("...")},
        {QString(55, QLatin1Char('a')) + QStringLiteral("     tail"),
            QString(55, QLatin1Char('a')) + QStringLiteral("...")},
        {QStringLiteral("  ") + QString(70, QLatin1Char('b')),
            QString(58, QLatin1Char('b')) + QStringLiteral("...")},
        // Counted in UTF-16 units: 30 characters outside the BMP are 60 units.
        {QString::fromUtf8("🔋").repeated(30), QString::fromUtf8("🔋").repeated(30)},
        {QString::fromUtf8("🔋").repeated(31), QString::fromUtf8("🔋").repeated(30) + QStringLiteral("...")},
    };
    // Traced cases: 61 x's keep 60 and gain "...". Fifty-five a's, five spaces and "tail" are cut
    // to their first 60 units; the trailing spaces go before "..." is added, leaving 55 a's. Two
    // spaces and 70 b's are cut to 2 spaces and 58 b's; the leading spaces go, leaving 58 b's.
    // Each 🔋 is two UTF-16 units, so 30 of them exactly fit, and 31 are cut back to 30.
    for (const auto &c : cases)
        EXPECT_EQ(MWUserNotificationWindowController::truncatedInformativeText(c.text), c.shown)
            << qPrintable(c.text);
}

TEST(NotificationWindowButtons, FitToTheWiderTitleWithinLimits)
{
    const struct
    {
        int laidOut, action, other, width;
    } cases[] = {
        {80, 70, 90, 90}, // the wider title wins
        {80, 130, 50, 104}, // capped
        {110, 130, 50, 110}, // never narrower than laid out
        {80, 60, 70, 80},
    };
    // Every case fits max(laidOut, min(104, wider title)). For example, 70 and 90 give 90, 130 is
    // capped at 104, a laid-out 110 stays 110, and titles of 60 and 70 keep 80.
    for (const auto &c : cases)
        EXPECT_EQ(
            MWUserNotificationWindowController::fittedButtonWidth(c.laidOut, c.action, c.other), c.width);

    auto controller = MWUserNotificationWindowController::controllerWithUserNotification([] {
        MWUserNotification n = notificationWith(QStringLiteral("Sub"), {});
        n.setActionButtonTitle(QStringLiteral("Open the history"));
        n.setOtherButtonTitle(QStringLiteral("Later"));
        return n;
    }());
    QPushButton *action = controller->actionButton();
    QPushButton *other = controller->otherButton();
    EXPECT_EQ(action->text(), QStringLiteral("Open the history"));
    EXPECT_EQ(other->text(), QStringLiteral("Later"));
    // Laid out 80 wide at x 256 in a 180-wide container.
    const int width = action->width();
    // The same clamp, applied to the action button's size hint. EXPECT_GT checks that the long
    // title really widened it.
    EXPECT_EQ(width, std::max(80, std::min(104, action->sizeHint().width())));
    EXPECT_GT(width, 80);
    EXPECT_EQ(other->width(), width);
    // The buttons grow leftwards and the container narrows by the same amount. A width of 100 puts
    // both buttons at x 236 and leaves the container 160 wide.
    EXPECT_EQ(action->x(), 256 - (width - 80));
    EXPECT_EQ(other->x(), 256 - (width - 80));
    EXPECT_EQ(controller->containerView()->width(), 180 - (width - 80));
}

TEST(NotificationWindowText, FillsLabelsAndHidesWhatIsEmpty)
{
    MWUserNotification n = notificationWith(QStringLiteral("Your battery has reached 20%"), {});
    n.setTitle(QString());
    n.setHasActionButton(false);
    auto controller = MWUserNotificationWindowController::controllerWithUserNotification(n);
    EXPECT_EQ(controller->titleLabel()->text(), QStringLiteral("Ampora")); // as laid out
    EXPECT_EQ(controller->subtitleLabel()->text(), n.subtitle());
    EXPECT_FALSE(controller->subtitleLabel()->isHidden());
    EXPECT_TRUE(controller->informativeTextLabel()->isHidden());
    EXPECT_TRUE(controller->actionButton()->isHidden());
    EXPECT_FALSE(controller->otherButton()->isHidden());
    // The laid-out height, plus what the subtitle needs beyond its one line
    // in this font.
    QLabel *subtitle = controller->subtitleLabel();
    // The height the subtitle needs when word-wrapped at its label's width. The tall bounding box
    // only keeps wrapping from being limited by height.
    const int needed
        = subtitle->fontMetrics()
              .boundingRect(QRect(0, 0, subtitle->width(), 10000), Qt::TextWordWrap, n.subtitle())
              .height();
    EXPECT_GE(subtitle->height(), needed);
    // The window grows by the subtitle label's height beyond its laid-out 18. A label 36 high
    // gives 80 + 36 − 18 = 98.
    EXPECT_EQ(controller->window()->height(), 80 + subtitle->height() - 18);
    // Before showWindow the window sits at opacity 0. The fade test polls for it to reach 1.0
    // after showWindow.
    EXPECT_EQ(controller->window()->windowOpacity(), 0.0);
    const Qt::WindowFlags flags = controller->window()->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    // WindowType_Mask strips the hint bits, so the type itself must be exactly Qt::Tool.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(controller->window()->testAttribute(Qt::WA_TranslucentBackground));
}

TEST(NotificationWindowText, LongTextGrowsTheWindow)
{
    const QString threeLines = QStringLiteral("First line\nSecond line\nThird line");
    const struct
    {
        const char *name;
        QString subtitle;
        int labelTop;
        int subtitleShare; // what the hidden subtitle gives back
    } cases[] = {
        {"with a subtitle", QStringLiteral("Sub"), 42, 0},
        {"in the subtitle's place", QString(), 22, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = MWUserNotificationWindowController::controllerWithUserNotification(
            notificationWith(c.subtitle, threeLines));
        QLabel *label = controller->informativeTextLabel();
        EXPECT_EQ(controller->subtitleLabel()->isHidden(), c.subtitle.isEmpty());
        EXPECT_EQ(label->y(), c.labelTop);
        EXPECT_EQ(label->x(), 0);
        EXPECT_EQ(label->width(), 180);
        // Three lines need more than the laid-out line of 18.
        const int delta = label->height() - 18;
        EXPECT_GE(label->height(), 3 * label->fontMetrics().lineSpacing());
        // Example: a label 54 high gives a delta of 36. With a subtitle the window is 80 + 36 + 4
        // = 120. Without one it is 120 − 18 = 102, because the label takes the subtitle's place at
        // top 22.
        EXPECT_EQ(controller->window()->height(), 80 + delta + 4 - c.subtitleShare);
        EXPECT_GE(controller->containerView()->height(), label->y() + label->height());
    }
    // One short line fits: nothing moves.
    auto fits = MWUserNotificationWindowController::controllerWithUserNotification(
        notificationWith(QStringLiteral("Sub"), QStringLiteral("Short")));
    // A single short line keeps the laid-out label height and window height.
    EXPECT_EQ(fits->informativeTextLabel()->height(), 18);
    EXPECT_EQ(fits->window()->height(), 80);
}

// Every word of a subtitle shows: a long one wraps and the window grows,
// with the informative text moved down below it.
TEST(NotificationWindowText, ALongSubtitleWrapsInsteadOfBeingCut)
{
    // Both subtitles are held to the same checks, whether they wrap or not.
    for (const QString &subtitle : {QStringLiteral("Your battery is now fully charged."),
             QStringLiteral("Your battery has reached 100% and the adapter may be unplugged now")}) {
        SCOPED_TRACE(subtitle.toStdString());
        auto controller = MWUserNotificationWindowController::controllerWithUserNotification(
            notificationWith(subtitle, QStringLiteral("Next reminder at 10%")));
        QLabel *label = controller->subtitleLabel();
        const QRect needed = label->fontMetrics().boundingRect(
            QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, subtitle);
        EXPECT_LE(needed.width(), label->width());
        EXPECT_GE(label->height(), needed.height());
        EXPECT_GE(controller->informativeTextLabel()->y(), label->y() + label->height());
        EXPECT_GE(controller->containerView()->height(),
            controller->informativeTextLabel()->y() + controller->informativeTextLabel()->height());
        // Only the subtitle's growth counts here. The one-line informative text keeps its 18, so
        // it adds nothing.
        EXPECT_EQ(controller->window()->height() - 80, label->height() - 18);
    }
}

// A notice repeated while its window is still up replaces that window: the
// critical warning given again is one window, not a stack of copies.
TEST(NotificationWindowStack, TheSameNoticeReplacesItsWindow)
{
    MWUserNotificationCenter center(nullptr);
    MWNWindowStack *stack = MWNWindowStack::installIn(&center);
    ASSERT_NE(stack, nullptr);
    MWUserNotification warning = notificationWith(
        {}, QStringLiteral("Your Mac will sleep soon unless plugged into a power outlet."));
    warning.setUrgency(MWUserNotification::Urgency::Critical);
    center.deliverNotification(warning);
    // The window is taken through a QPointer, which becomes null if it is deleted. The poll below
    // accepts either a deleted or a hidden window.
    ASSERT_EQ(stack->windowControllers().size(), 1u);
    const QPointer<QWidget> first = stack->windowControllers()[0]->window();
    center.deliverNotification(warning);
    center.deliverNotification(warning);
    ASSERT_EQ(stack->windowControllers().size(), 1u);
    // The count stays at one after each repeat, but the controller's window is a new one.
    EXPECT_NE(stack->windowControllers()[0]->window(), first.data());
    // The replaced window fades out and goes.
    ASSERT_TRUE(pollUntil([&] { return !first || !first->isVisible(); }));

    center.deliverNotification(notificationWith(QStringLiteral("Your battery has reached 5%"), {}));
    center.deliverNotification(notificationWith(QStringLiteral("Your battery has reached 1%"), {}));
    center.deliverNotification(warning);
    // The stack held the warning, then 5% and 1% went on top. The third warning replaces its own
    // window and takes index 0 instead of staying at the bottom, so 1% moves to index 1 and 5% to
    // index 2.
    ASSERT_EQ(stack->windowControllers().size(), 3u);
    EXPECT_EQ(stack->windowControllers()[0]->notification().informativeText(), warning.informativeText());
    EXPECT_EQ(stack->windowControllers()[1]->notification().subtitle(),
        QStringLiteral("Your battery has reached 1%"));
}

TEST(NotificationWindowFade, CloseHandlerRunsWhileTheWindowStillFades)
{
    auto controller = MWUserNotificationWindowController::controllerWithUserNotification(
        notificationWith(QStringLiteral("Sub"), {}));
    controller->showWindow();
    // showWindow fades the window in. Polling for 1.0 waits for the fade to finish before the
    // close is timed.
    ASSERT_TRUE(pollUntil([&] { return controller->window()->windowOpacity() == 1.0; }));
    EXPECT_TRUE(controller->window()->isVisible());

    bool handlerRan = false;
    bool visibleWhenHandlerRan = false;
    bool closed = false;
    QObject::connect(controller.get(), &MWUserNotificationWindowController::didClose, controller.get(),
        [&] { closed = true; });
    // The handler records whether the window is still visible and didClose has not yet fired. The
    // checks below require the order: handler, then end of fade, then didClose.
    controller->closeWithCompletionHandler([&] {
        handlerRan = true;
        visibleWhenHandlerRan = controller->window()->isVisible() && !closed;
    });
    ASSERT_TRUE(pollUntil([&] { return closed; }));
    EXPECT_TRUE(handlerRan);
    EXPECT_TRUE(visibleWhenHandlerRan);
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST(NotificationWindowGesture, ClickDragAndRelease)
{
    enum class Outcome { SnapBack, SlideOff, FadeInPlace, Activate };
    const struct
    {
        const char *name;
        std::vector<int> steps; // pointer moves in x, one event each
        Outcome outcome;
        // With lagging, Pointer measures each event from the window's previous position. Every
        // outcome must be the same as without it.
        bool lagging = false;
    } cases[] = {
        {"120 with a slow last step", {40, 40, 40}, Outcome::SnapBack},
        {"120 with a last step of 60", {30, 30, 60}, Outcome::SlideOff},
        {"ends 250 to the right", {45, 45, 45, 45, 45, 25}, Outcome::FadeInPlace},
        {"to the left", {-30, -30}, Outcome::SnapBack},
        {"a click", {}, Outcome::Activate},
        // The window follows the pointer, not the pointer plus the moves the
        // window manager has not applied yet.
        {"120 slowly, window manager behind", {40, 40, 40}, Outcome::SnapBack, true},
        {"last step of 60, window manager behind", {30, 30, 60}, Outcome::SlideOff, true},
        {"ends 250 to the right, window manager behind", {45, 45, 45, 45, 45, 25}, Outcome::FadeInPlace,
            true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = MWUserNotificationWindowController::controllerWithUserNotification(
            notificationWith(QStringLiteral("Sub"), {}));
        QWidget *window = controller->window();
        // The window is put in slot 0 so the gesture starts from a real stacked position, and a
        // slide-off ends at the primary screen's right edge.
        window->setGeometry(MWNWindowStack::screenFrameWithWindowFrame(window->geometry(), 0));
        controller->showWindow();
        ASSERT_TRUE(pollUntil([&] { return window->windowOpacity() == 1.0; }));
        const QRect start = window->geometry();
        // Posted is created after the fade-in, so only reports caused by the gesture are counted.
        Posted posted(window);

        Pointer pointer(controller->contentView(), c.lagging);
        // The press lands 100 right of and 40 below the window's top-left corner.
        QPoint at = start.topLeft() + QPoint(100, 40);
        pointer.press(at);
        for (int step : c.steps) {
            at.rx() += step;
            pointer.moveTo(at);
            // While the drag heads left, the window neither moves nor fades.
            if (step < 0) {
                EXPECT_EQ(window->x(), start.x());
                EXPECT_EQ(window->windowOpacity(), 1.0);
            }
        }
        pointer.release(at);

        switch (c.outcome) {
        case Outcome::SnapBack:
            ASSERT_TRUE(
                pollUntil([&] { return window->geometry() == start && window->windowOpacity() == 1.0; }));
            // A short wait after the snap-back gives any late report the chance to arrive before
            // checking that none did.
            QTest::qWait(50);
            EXPECT_TRUE(posted.names.isEmpty());
            break;
        case Outcome::SlideOff:
            ASSERT_TRUE(pollUntil([&] { return !posted.names.isEmpty(); }));
            EXPECT_EQ(window->x(), primaryScreenRight());
            EXPECT_EQ(window->windowOpacity(), 0.0);
            break;
        case Outcome::FadeInPlace: {
            const int releasedAt = window->x();
            // Steps of 45 × 5 + 25 add up to 250. The window has followed the pointer exactly,
            // with or without lag.
            EXPECT_EQ(releasedAt, start.x() + 250);
            ASSERT_TRUE(pollUntil([&] { return !posted.names.isEmpty(); }));
            EXPECT_EQ(window->x(), releasedAt);
            EXPECT_EQ(window->windowOpacity(), 0.0);
            break;
        }
        case Outcome::Activate:
            EXPECT_EQ(window->geometry(), start);
            break;
        }
        // A click must report an activation, a snap-back must report nothing, and a slide or fade
        // must report a close. Comparing the whole list also requires exactly one report.
        const QString expected = c.outcome == Outcome::Activate ? MWUserNotificationDidActivateNotification
            : c.outcome == Outcome::SnapBack                    ? QString()
                                                                : MWUserNotificationCloseWindowNotification;
        EXPECT_EQ(posted.names, expected.isEmpty() ? QStringList() : QStringList {expected});
    }
}

TEST(NotificationWindowGesture, OnlyThePrimaryButtonClicks)
{
    const struct
    {
        Qt::MouseButton button;
        QStringList posted;
    } cases[] = {
        {Qt::RightButton, {}},
        {Qt::MiddleButton, {}},
        {Qt::LeftButton, {MWUserNotificationDidActivateNotification}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.button));
        auto controller = MWUserNotificationWindowController::controllerWithUserNotification(
            notificationWith(QStringLiteral("Sub"), {}));
        QWidget *view = controller->contentView();
        Posted posted(controller->window());
        const QPointF at(100, 40);
        // Press and release land on the same point with no move between them, so only the button
        // decides. The release carries no held buttons.
        QMouseEvent press(
            QEvent::MouseButtonPress, at, at, view->mapToGlobal(at), c.button, c.button, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, view->mapToGlobal(at), c.button, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
        EXPECT_EQ(posted.names, c.posted);
    }
}

TEST(NotificationWindowStack, NewestOnTopAndTheGapClosesBehindAClosedOne)
{
    MWUserNotificationCenter center(nullptr);
    MWNWindowStack *stack = MWNWindowStack::installIn(&center);
    ASSERT_NE(stack, nullptr);
    RecordingDelegate delegate;
    center.setDelegate(&delegate);

    for (const char *subtitle : {"first", "second", "third"})
        center.deliverNotification(notificationWith(QLatin1String(subtitle), {}));
    ASSERT_EQ(stack->windowControllers().size(), 3u);
    // The frame a window of this size would take at the given stack index.
    auto slotOf = [](MWUserNotificationWindowController *c, int index) {
        return MWNWindowStack::screenFrameWithWindowFrame(c->window()->geometry(), index);
    };
    std::vector<MWUserNotificationWindowController *> controllers;
    for (const auto &c : stack->windowControllers())
        controllers.push_back(c.get());
    // The newest delivery sits at index 0.
    EXPECT_EQ(controllers[0]->notification().subtitle(), QStringLiteral("third"));
    ASSERT_TRUE(pollUntil([&] {
        for (std::size_t i = 0; i < 3; ++i) {
            if (controllers[i]->window()->geometry() != slotOf(controllers[i], int(i))
                || controllers[i]->window()->windowOpacity() != 1.0)
                return false;
        }
        return true;
    }));
    // One window height of 80 plus the gap of 10, as in the geometry tests.
    EXPECT_EQ(controllers[1]->window()->y() - controllers[0]->window()->y(), 80 + 10);

    // The middle one goes: it leaves the list at once, the lower one moves up.
    QWidget *middle = controllers[1]->window();
    // The close is posted on the shared centre as a window's own report would be. The stack drops
    // the controller at once and tells the delegate it was dismissed.
    MWNotificationCenter::defaultNotificationCenter()->postNotificationName(
        MWUserNotificationCloseWindowNotification, middle);
    ASSERT_EQ(stack->windowControllers().size(), 2u);
    EXPECT_EQ(stack->windowControllers()[1].get(), controllers[2]);
    ASSERT_EQ(delegate.dismissed.size(), 1);
    EXPECT_EQ(delegate.dismissed[0].subtitle(), QStringLiteral("second"));
    ASSERT_TRUE(pollUntil([&] { return controllers[2]->window()->geometry() == slotOf(controllers[2], 1); }));
    EXPECT_EQ(controllers[0]->window()->geometry(), slotOf(controllers[0], 0));

    // A second report about the same window finds nothing to do.
    MWNotificationCenter::defaultNotificationCenter()->postNotificationName(
        MWUserNotificationCloseWindowNotification, middle);
    // The window is no longer in the stack, so the repeat changes nothing.
    EXPECT_EQ(delegate.dismissed.size(), 1);
    // Reports without a window are ignored.
    MWNotificationCenter::defaultNotificationCenter()->postNotificationName(
        MWUserNotificationDidActivateNotification, nullptr);
    EXPECT_TRUE(delegate.activated.isEmpty());

    // Clicking the top one activates it.
    controllers[0]->actionButton()->click();
    ASSERT_EQ(delegate.activated.size(), 1);
    EXPECT_EQ(delegate.activated[0].subtitle(), QStringLiteral("third"));
    ASSERT_EQ(stack->windowControllers().size(), 1u);
    ASSERT_TRUE(pollUntil([&] { return controllers[2]->window()->geometry() == slotOf(controllers[2], 0); }));
}

TEST(NotificationWindowStack, NothingToInstallIntoWithoutACentre)
{
    EXPECT_EQ(MWNWindowStack::installIn(nullptr), nullptr);
}

// The window as a screen reader hears it: its title, subtitle and text, and
// both buttons named by their captions.
TEST(NotificationWindowText, IsHeardAsItIsShown)
{
    MWUserNotification n = notificationWith(
        QStringLiteral("Your battery has reached 20%"), QStringLiteral("Plug in your computer soon."));
    n.setHasActionButton(true);
    n.setActionButtonTitle(QStringLiteral("Settings"));
    auto controller = MWUserNotificationWindowController::controllerWithUserNotification(n);
    QWidget *window = controller->window();
    window->show();
    const QStringList shown = AccessibleTree::shownTexts(window);
    for (const QString &text : {n.title(), n.subtitle(), n.informativeText()})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    // Each list is joined one entry per line, so a failure prints every offending text or control.
    EXPECT_EQ(AccessibleTree::unheardTexts(window).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::misnamedControls(window).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(AccessibleTree::controls(window).size(), 2) << "the action and close buttons";
    window->hide();
}
