/*
 * Keeps one controller per own notification window in a vector whose index is the window's slot,
 * newest at index 0, and moves every window to its slot with one shared animation whenever that
 * vector changes. A new window is put in slot 0 before the others move down and is shown once that
 * move ends. Each window gets two observers on the app's notification centre that react only to
 * posts whose object is that window. On close or activation the delivery centre is told, and the
 * controller leaves the vector, fades out from m_closingControllers and is deleted later once it
 * signals didClose.
 */
#include "MWNWindowStack.h"

#include "APNotificationNames.h"
#include "MWNBackgroundView.h"
#include "MWNotificationCenter.h"
#include "MWUserNotificationCenter.h"
#include "MWUserNotificationWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace {
// What the desktop uses when an animation has no duration of its own.
constexpr int kDefaultAnimationMilliseconds = 250;
// Used when there is no screen, or when the screen's usable area starts at its top.
constexpr int kDefaultStatusBarThickness = 22;
// Gap above the first window and between windows.
constexpr int kWindowSpacing = 10;
// Distance from the screen's right edge.
constexpr int kRightMargin = 14;
} // namespace

MWNWindowStack::MWNWindowStack(QObject *parent)
    : QObject(parent)
    , m_notificationCenter(MWNotificationCenter::defaultNotificationCenter())
{ }

MWNWindowStack::~MWNWindowStack()
{
    // Closing controllers had their observers removed already, in
    // removeNotificationWindowController.
    if (m_notificationCenter)
        for (const auto &controller : m_windowControllers)
            m_notificationCenter->removeObservers(controller.get());
}

MWNWindowStack *MWNWindowStack::installIn(MWUserNotificationCenter *center)
{
    // Installed even where the desktop shows notifications: a call that its
    // service fails is shown in our own window instead.
    if (!center)
        return nullptr;
    // Made without a parent: setWindowPresenter takes ownership, and the returned pointer does not
    // own it.
    auto stack = std::make_unique<MWNWindowStack>();
    MWNWindowStack *installed = stack.get();
    center->setWindowPresenter(std::move(stack));
    return installed;
}

void MWNWindowStack::setCenter(MWUserNotificationCenter *center)
{
    // A QPointer, so a deleted centre reads as null and the reports to it are skipped.
    m_center = center;
}

void MWNWindowStack::presentNotification(const MWUserNotification &notification)
{
    addNotificationWindowController(
        MWUserNotificationWindowController::controllerWithUserNotification(notification));
}

void MWNWindowStack::withdrawNotifications(const std::function<bool(const MWUserNotification &)> &matches)
{
    // Collected first: removing erases from m_windowControllers and would break the loop's
    // iteration.
    std::vector<MWUserNotificationWindowController *> withdrawn;
    for (const auto &controller : m_windowControllers)
        if (matches(controller->notification()))
            withdrawn.push_back(controller.get());
    for (MWUserNotificationWindowController *controller : withdrawn)
        removeNotificationWindowController(controller);
}

void MWNWindowStack::addNotificationWindowController(
    std::unique_ptr<MWUserNotificationWindowController> controller)
{
    MWUserNotificationWindowController *added = controller.get();
    QWidget *window = added->window();
    // It waits, invisible, in the top slot while the others make room.
    window->setGeometry(screenFrameWithWindowFrame(window->geometry(), 0));
    // Inserting at the front moves every other controller one slot down, and the restack moves its
    // window with it.
    m_windowControllers.insert(m_windowControllers.begin(), std::move(controller));
    // The controller can be withdrawn and deleted before the move ends; the guard then skips
    // showWindow.
    QPointer<MWUserNotificationWindowController> guard(added);
    repositionWindowsWithCompletionHandler([guard] {
        if (guard)
            guard->showWindow();
    });
    addNotificationObserversForController(added);
}

void MWNWindowStack::addNotificationObserversForController(MWUserNotificationWindowController *controller)
{
    MWNotificationCenter *center = m_notificationCenter;
    if (!center)
        return;
    // Kept only to compare with a post's object, never dereferenced.
    const void *window = controller->window();
    // Both observers are registered under the controller, so one removeObservers call drops them
    // together.
    center->addObserver(MWUserNotificationCloseWindowNotification, controller,
        [this, window](const MWNotification &notification) {
            if (notification.object == window)
                windowWillClose(notification);
        });
    center->addObserver(MWUserNotificationDidActivateNotification, controller,
        [this, window](const MWNotification &notification) {
            if (notification.object == window)
                notificationDidActivate(notification);
        });
}

MWUserNotificationWindowController *MWNWindowStack::controllerForWindow(const void *window) const
{
    if (!window)
        return nullptr;
    for (const auto &controller : m_windowControllers) {
        if (controller->isWindowLoaded() && static_cast<const void *>(controller->window()) == window)
            return controller.get();
    }
    return nullptr;
}

void MWNWindowStack::windowWillClose(const MWNotification &notification)
{
    // A window that is already on its way out has been reported once.
    MWUserNotificationWindowController *controller = controllerForWindow(notification.object);
    // A second report for the same window finds no controller, because the first removed it.
    if (!controller)
        return;
    // The centre is told before the controller leaves the vector and starts closing.
    if (m_center)
        m_center->notificationWindowDidDismiss(controller->notification());
    removeNotificationWindowController(controller);
}

void MWNWindowStack::notificationDidActivate(const MWNotification &notification)
{
    MWUserNotificationWindowController *controller = controllerForWindow(notification.object);
    if (!controller)
        return;
    if (m_center)
        m_center->notificationWindowDidActivate(controller->notification());
    removeNotificationWindowController(controller);
}

void MWNWindowStack::removeNotificationWindowController(MWUserNotificationWindowController *controller)
{
    auto it = std::find_if(m_windowControllers.begin(), m_windowControllers.end(),
        [controller](const auto &c) { return c.get() == controller; });
    if (it == m_windowControllers.end())
        return;
    // Moved out before the erase, so the controller lives on; its observers go at once, so later
    // posts for its window are ignored.
    std::unique_ptr<MWUserNotificationWindowController> removed = std::move(*it);
    m_windowControllers.erase(it);
    if (m_notificationCenter)
        m_notificationCenter->removeObservers(removed.get());
    closeWindowController(std::move(removed));
}

void MWNWindowStack::closeWindowController(std::unique_ptr<MWUserNotificationWindowController> controller)
{
    MWUserNotificationWindowController *closing = controller.get();
    // Connected before the close starts, so didClose is caught even if it is emitted during
    // closeWithCompletionHandler.
    connect(closing, &MWUserNotificationWindowController::didClose, this,
        [this, closing] { windowControllerDidClose(closing); });
    m_closingControllers.push_back(std::move(controller));
    // Once it has closed, the windows left close the gap; nothing waits for that move.
    closing->closeWithCompletionHandler([this] { repositionWindowsWithCompletionHandler(nullptr); });
}

void MWNWindowStack::windowControllerDidClose(MWUserNotificationWindowController *controller)
{
    auto it = std::find_if(m_closingControllers.begin(), m_closingControllers.end(),
        [controller](const auto &c) { return c.get() == controller; });
    if (it == m_closingControllers.end())
        return;
    // We are inside the controller's own signal: let it return first.
    it->release()->deleteLater();
    // The entry now holds null after release, so erasing it deletes nothing.
    m_closingControllers.erase(it);
}

void MWNWindowStack::repositionWindowsWithCompletionHandler(std::function<void()> completion)
{
    struct Move
    {
        // A window destroyed during the animation reads as null and is skipped.
        QPointer<QWidget> window;
        QRect from;
        QRect to;
    };
    std::vector<Move> moves;
    // Start and end frames are fixed here, from each window's geometry when the restack begins.
    for (std::size_t index = 0; index < m_windowControllers.size(); ++index) {
        QWidget *window = m_windowControllers[index]->window();
        moves.push_back(
            {window, window->geometry(), screenFrameWithWindowFrame(window->geometry(), int(index))});
    }
    // A newer restack takes the windows over from one still running; the
    // older one only lives on to run its completion when it ends.
    const quint64 generation = ++m_repositionGeneration;
    // Parented to the stack and deleted when it stops.
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(kDefaultAnimationMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this, generation, moves = std::move(moves)](const QVariant &value) {
            // Two notifications 100 ms apart: the first animation stops moving windows when the
            // second begins, yet at 250 ms its completion still shows the first window.
            if (generation != m_repositionGeneration)
                return;
            const double progress = value.toDouble();
            for (const Move &move : moves) {
                if (!move.window)
                    continue;
                // Linear from start to end: y from 32 to 102 at progress 0.5 gives 67. The size
                // takes the target's at once.
                const QRect frame(qRound(move.from.x() + (move.to.x() - move.from.x()) * progress),
                    qRound(move.from.y() + (move.to.y() - move.from.y()) * progress), move.to.width(),
                    move.to.height());
                move.window->setGeometry(frame);
            }
        });
    if (completion)
        connect(animation, &QAbstractAnimation::finished, this, std::move(completion));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QRect MWNWindowStack::screenFrameWithWindowFrame(const QRect &windowFrame, int index)
{
    // With no screen, an empty geometry puts the windows at the top left.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screenFrameWithWindowFrame(
        windowFrame, index, screen ? screen->geometry() : QRect(), statusBarThickness(screen));
}

QRect MWNWindowStack::screenFrameWithWindowFrame(
    const QRect &windowFrame, int index, const QRect &screenGeometry, int statusBarThickness)
{
    // Screen 0,0 1920x1080, panel 25, window 320x80, slot 1: y = 25 + 10 + 90 = 125 and x = 1920 -
    // 320 - 14 = 1586.
    const int top = screenGeometry.y() + statusBarThickness;
    const int y = top + kWindowSpacing + index * (windowFrame.height() + kWindowSpacing);
    const int x = screenGeometry.x() + screenGeometry.width() - windowFrame.width() - kRightMargin;
    return QRect(x, y, windowFrame.width(), windowFrame.height());
}

int MWNWindowStack::statusBarThickness(const QScreen *screen)
{
    if (!screen)
        return kDefaultStatusBarThickness;
    // Usable area starting at 28 on a screen at 0 gives 28; a panel that takes nothing from the
    // top gives 0, and so 22.
    const int thickness = screen->availableGeometry().y() - screen->geometry().y();
    return thickness > 0 ? thickness : kDefaultStatusBarThickness;
}

#include "moc_MWNWindowStack.cpp"
