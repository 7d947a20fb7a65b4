#pragma once

#include "MWUserNotification.h"

#include <QHash>
#include <QObject>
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

    // Asked at each delivery: a service may come (or go) while the app runs.
    bool supportsNotificationCenter() const;

    // Not owned; may be none.
    MWUserNotificationCenterDelegate *delegate() const { return m_delegate; }
    void setDelegate(MWUserNotificationCenterDelegate *delegate) { m_delegate = delegate; }

    // Own-window mode shows nothing until a presenter is installed.
    void setWindowPresenter(std::unique_ptr<MWUserNotificationWindowPresenter> presenter);
    MWUserNotificationWindowPresenter *windowPresenter() const { return m_windowPresenter.get(); }

    // Shows the notification now, or in own-window mode at its delivery date
    // when that lies ahead.
    void deliverNotification(const MWUserNotification &notification);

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
    void deliverNotificationWithTimer(MWTimer *timer, const MWUserNotification &notification);
    void actuallyDeliverNotification(const MWUserNotification &notification);
    void deliverToService(const MWUserNotification &notification);
    void serviceDidInvokeAction(quint32 id, const QString &actionKey);
    void serviceDidCloseNotification(quint32 id);

    std::unique_ptr<PLDesktopNotifications> m_service;
    std::unique_ptr<MWUserNotificationWindowPresenter> m_windowPresenter;
    MWUserNotificationCenterDelegate *m_delegate = nullptr;
    QHash<quint32, MWUserNotification> m_notificationDict;
    std::vector<std::shared_ptr<MWTimer>> m_scheduledTimers;
};
