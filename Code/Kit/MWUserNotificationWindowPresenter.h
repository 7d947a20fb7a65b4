#pragma once

#include <functional>

class MWUserNotification;
class MWUserNotificationCenter;

// Shows notifications in windows of our own, for desktops without a
// notification service. The windows need widgets, which the delivery centre
// does not link: the widget side installs its presenter into the centre
// (MWUserNotificationCenter::setWindowPresenter).
class MWUserNotificationWindowPresenter
{
public:
    virtual ~MWUserNotificationWindowPresenter() = default;

    // Called once, by setWindowPresenter. The presenter reports activation
    // and dismissal back through the centre.
    virtual void setCenter(MWUserNotificationCenter *center) = 0;
    // Shows the notification now.
    virtual void presentNotification(const MWUserNotification &notification) = 0;
    // Closes the windows of the notifications that `matches` picks, without
    // reporting them dismissed: the program took them back, not the user.
    virtual void withdrawNotifications(const std::function<bool(const MWUserNotification &)> &matches)
    {
        (void)matches;
    }
};
