#pragma once

#include "MWUserNotification.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class MWTimer;
class MWUserNotificationCenterDelegate;
class MWUserNotificationWindowPresenter;
class PLDesktopNotifications;

// Delivers notifications to the user: through the desktop's notification
// service when the session has one, otherwise in windows of our own (see
// MWUserNotificationWindowPresenter). Which of the two is decided once, when
// the centre is created. Main thread only.
class MWUserNotificationCenter : public QObject
{
    Q_OBJECT
public:
    // The app's centre, published by the app delegate that owns it; null
    // outside the running app.
    static MWUserNotificationCenter *defaultNotificationCenter();

    // A centre that delivers through `service`, or in its own windows when
    // there is none.
    explicit MWUserNotificationCenter(
        std::unique_ptr<PLDesktopNotifications> service, QObject *parent = nullptr);
    ~MWUserNotificationCenter() override;

    bool supportsNotificationCenter() const { return m_service != nullptr; }

    // Not owned; may be none.
    MWUserNotificationCenterDelegate *delegate() const { return m_delegate; }
    void setDelegate(MWUserNotificationCenterDelegate *delegate) { m_delegate = delegate; }

    // Own-window mode shows nothing until a presenter is installed.
    void setWindowPresenter(std::unique_ptr<MWUserNotificationWindowPresenter> presenter);
    MWUserNotificationWindowPresenter *windowPresenter() const { return m_windowPresenter.get(); }

    // Shows the notification now, or in own-window mode at its delivery date
    // when that lies ahead.
    void deliverNotification(const MWUserNotification &notification);
    // Takes back every notification that `matches` picks: the service
    // closes the ones it shows (or is about to), the own windows close, and
    // the ones still waiting for their date are never shown.
    void removeDeliveredNotifications(const std::function<bool(const MWUserNotification &)> &matches);

    // The notifications that the service shows at the moment, by the id it
    // gave them.
    const QHash<quint32, MWUserNotification> &notificationDict() const { return m_notificationDict; }
    // Notifications waiting for their delivery date.
    int scheduledNotificationCount() const { return int(m_scheduledTimers.size()); }

    // The presenter's reports about its windows.
    void notificationWindowDidActivate(const MWUserNotification &notification);
    void notificationWindowDidDismiss(const MWUserNotification &notification);

private:
    void scheduleNotification(const MWUserNotification &notification);
    void deliverNotificationWithTimer(MWTimer *timer);
    void actuallyDeliverNotification(const MWUserNotification &notification);
    void deliverToService(const MWUserNotification &notification);
    void serviceDidInvokeAction(quint32 id, const QString &actionKey);
    void serviceDidCloseNotification(quint32 id);

    std::unique_ptr<PLDesktopNotifications> m_service;
    std::unique_ptr<MWUserNotificationWindowPresenter> m_windowPresenter;
    MWUserNotificationCenterDelegate *m_delegate = nullptr;
    QHash<quint32, MWUserNotification> m_notificationDict;
    // Handed to the service, its id not known yet; by the order of handing.
    QHash<quint64, MWUserNotification> m_pendingDeliveries;
    quint64 m_lastDelivery = 0;
    struct Scheduled
    {
        std::shared_ptr<MWTimer> timer;
        MWUserNotification notification;
    };
    std::vector<Scheduled> m_scheduledTimers;
};
