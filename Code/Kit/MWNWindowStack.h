#pragma once

#include "MWUserNotificationWindowPresenter.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <vector>

class MWUserNotificationCenter;
class MWUserNotificationWindowController;
class QScreen;
struct MWNotification;

// The own notification windows on screen: stacked at the top right of the
// primary screen below the panel, newest on top, and restacked when one goes
// away. Installed into the delivery centre by the app:
//     MWNWindowStack::installIn(MWUserNotificationCenter::defaultNotificationCenter());
class MWNotificationCenter;

class MWNWindowStack : public QObject, public MWUserNotificationWindowPresenter
{
    Q_OBJECT
public:
    using Controllers = std::vector<std::unique_ptr<MWUserNotificationWindowController>>;

    explicit MWNWindowStack(QObject *parent = nullptr);
    ~MWNWindowStack() override;

    // Gives the centre a stack of its own, for when it has no notification
    // service or its service fails a call; returns that stack (none without
    // a centre).
    static MWNWindowStack *installIn(MWUserNotificationCenter *center);

    void setCenter(MWUserNotificationCenter *center) override;
    void presentNotification(const MWUserNotification &notification) override;
    void withdrawNotifications(const std::function<bool(const MWUserNotification &)> &matches) override;

    // Newest first; the index is the stacking slot.
    const Controllers &windowControllers() const { return m_windowControllers; }

    void addNotificationWindowController(std::unique_ptr<MWUserNotificationWindowController> controller);
    void removeNotificationWindowController(MWUserNotificationWindowController *controller);
    void repositionWindowsWithCompletionHandler(std::function<void()> completion);

    // Where a window of that size goes in the given slot of the primary
    // screen.
    static QRect screenFrameWithWindowFrame(const QRect &windowFrame, int index);
    // The same against a screen's geometry and the thickness of the panel
    // along its top (x grows to the right, y downwards).
    static QRect screenFrameWithWindowFrame(
        const QRect &windowFrame, int index, const QRect &screenGeometry, int statusBarThickness);
    // How far the screen's usable area starts below its top edge; 22 when
    // no panel sits there.
    static int statusBarThickness(const QScreen *screen);

private:
    void addNotificationObserversForController(MWUserNotificationWindowController *controller);
    void windowWillClose(const MWNotification &notification);
    void notificationDidActivate(const MWNotification &notification);
    MWUserNotificationWindowController *controllerForWindow(const void *window) const;
    void closeWindowController(std::unique_ptr<MWUserNotificationWindowController> controller);
    void windowControllerDidClose(MWUserNotificationWindowController *controller);

    QPointer<MWUserNotificationCenter> m_center;
    Controllers m_windowControllers;
    // The app's centre when the stack was made: it outlives the stack.
    MWNotificationCenter *m_notificationCenter = nullptr;
    // Out of the stack, still fading.
    Controllers m_closingControllers;
    quint64 m_repositionGeneration = 0;
};
