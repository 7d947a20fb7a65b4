/*
 * Test doubles that record instead of displaying. RecordingPresenter keeps every notification a
 * centre hands to its own-window presenter, and keeps which of them are still on show after
 * withdrawals. RecordingDelegate keeps the notifications reported as activated or dismissed. Tests
 * drive a centre and then read these public lists directly.
 */
#pragma once

#include "MWUserNotification.h"
#include "MWUserNotificationCenter.h"
#include "MWUserNotificationCenterDelegate.h"
#include "MWUserNotificationWindowPresenter.h"
#include "PollUntil.h"

#include <QList>
#include <QTest>

// Keeps what the centre hands to its own-window side, instead of showing it.
class RecordingPresenter : public MWUserNotificationWindowPresenter
{
public:
    void setCenter(MWUserNotificationCenter *newCenter) override { center = newCenter; }
    void presentNotification(const MWUserNotification &notification) override
    {
        presented.append(notification);
        onShow.append(notification);
    }
    // Takes the picked ones off the list of those on show.
    void withdrawNotifications(const std::function<bool(const MWUserNotification &)> &matches) override
    {
        // The matches are copied to withdrawn before removeIf drops them from onShow, so withdrawn
        // gets them in their on-show order. The const view keeps the loop from detaching onShow.
        for (const MWUserNotification &n : std::as_const(onShow))
            if (matches(n))
                withdrawn.append(n);
        onShow.removeIf(matches);
    }

    MWUserNotificationCenter *center = nullptr;
    // Every notification ever presented, in order, including those withdrawn since.
    QList<MWUserNotification> presented;
    // Presented and not withdrawn since.
    QList<MWUserNotification> onShow;
    QList<MWUserNotification> withdrawn;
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
