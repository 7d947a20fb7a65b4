#pragma once

#include "MWUserNotification.h"
#include "MWUserNotificationCenter.h"
#include "MWUserNotificationCenterDelegate.h"
#include "MWUserNotificationWindowPresenter.h"

#include <QDeadlineTimer>
#include <QList>
#include <QTest>

// Polls until the condition holds or the time is up; true when it held.
// (QTRY_* report to Qt Test, which a GoogleTest program does not read.)
template <class Condition> bool waitFor(Condition condition, int timeoutMs = 10000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Keeps what the centre hands to its own-window side, instead of showing it.
class RecordingPresenter : public MWUserNotificationWindowPresenter
{
public:
    void setCenter(MWUserNotificationCenter *center) override { this->center = center; }
    void presentNotification(const MWUserNotification &notification) override
    {
        presented.append(notification);
    }

    MWUserNotificationCenter *center = nullptr;
    QList<MWUserNotification> presented;
};

class RecordingDelegate : public MWUserNotificationCenterDelegate
{
public:
    void mw_userNotificationCenterDidActivate(
        MWUserNotificationCenter *, const MWUserNotification &n) override
    {
        activated.append(n);
    }
    void mw_userNotificationCenterDidDismiss(MWUserNotificationCenter *, const MWUserNotification &n) override
    {
        dismissed.append(n);
    }

    QList<MWUserNotification> activated;
    QList<MWUserNotification> dismissed;
};
