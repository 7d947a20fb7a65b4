#pragma once

class MWUserNotification;
class MWUserNotificationCenter;

// Told when the user acts on a delivered notification. Both reports are
// optional: the defaults do nothing.
class MWUserNotificationCenterDelegate
{
public:
    virtual ~MWUserNotificationCenterDelegate() = default;

    // The notification or its action button was clicked.
    virtual void mw_userNotificationCenterDidActivate(
        MWUserNotificationCenter *center, const MWUserNotification &notification)
    {
        (void)center;
        (void)notification;
    }
    // An own notification window was closed without being activated.
    virtual void mw_userNotificationCenterDidDismiss(
        MWUserNotificationCenter *center, const MWUserNotification &notification)
    {
        (void)center;
        (void)notification;
    }
};
