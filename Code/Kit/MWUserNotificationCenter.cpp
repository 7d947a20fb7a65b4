/*
 * Routes each notification to the desktop service or, when there is none, to the window presenter;
 * timers hold back own-window notifications whose date lies ahead. A service delivery waits in
 * m_pendingDeliveries under a rising counter until the service's callback brings an id. It then
 * moves into m_notificationDict under that id, where the action and close signals look it up.
 * removeDeliveredNotifications sweeps all three stores and the presenter.
 */
#include "MWUserNotificationCenter.h"

#include "MWTimer.h"
#include "MWUserNotificationCenterDelegate.h"
#include "MWUserNotificationWindowPresenter.h"
#include "PLClock.h"
#include "PLDesktopNotifications.h"
#include "PLLogCategories.h"
#include "PLSharedInstance.h"
#include "PLSound.h"

#include <algorithm>

MWUserNotificationCenter *MWUserNotificationCenter::defaultNotificationCenter()
{
    return PLSharedInstance<MWUserNotificationCenter>::current();
}

MWUserNotificationCenter::MWUserNotificationCenter(
    std::unique_ptr<PLDesktopNotifications> service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
    if (!m_service)
        return;
    connect(m_service.get(), &PLDesktopNotifications::actionInvoked, this,
        &MWUserNotificationCenter::serviceDidInvokeAction);
    connect(m_service.get(), &PLDesktopNotifications::notificationClosed, this,
        &MWUserNotificationCenter::serviceDidCloseNotification);
    // Its ids die with it; the next service hands the same numbers to other
    // programs' notifications.
    connect(m_service.get(), &PLDesktopNotifications::serviceWentAway, this,
        [this] { m_notificationDict.clear(); });
}

MWUserNotificationCenter::~MWUserNotificationCenter()
{
    // Invalidating stops each pending timer and lets go of its self-reference; their blocks
    // capture this.
    for (const Scheduled &scheduled : m_scheduledTimers)
        scheduled.timer->invalidate();
}

void MWUserNotificationCenter::setWindowPresenter(
    std::unique_ptr<MWUserNotificationWindowPresenter> presenter)
{
    m_windowPresenter = std::move(presenter);
    if (m_windowPresenter)
        m_windowPresenter->setCenter(this);
}

void MWUserNotificationCenter::deliverNotification(const MWUserNotification &notification)
{
    // With a service, the delivery date is not looked at: the notification goes out at once.
    if (m_service) {
        deliverToService(notification);
        return;
    }
    const QDateTime deliveryDate = notification.deliveryDate();
    // A date one millisecond or more ahead is scheduled; an invalid, current or past date is
    // delivered now.
    if (deliveryDate.isValid() && PLClock::now().msecsTo(deliveryDate) > 0)
        scheduleNotification(notification);
    else
        actuallyDeliverNotification(notification);
}

void MWUserNotificationCenter::deliverToService(const MWUserNotification &notification)
{
    // Pre-increment makes the first key 1, and keys never repeat during the centre's life, so a
    // late callback cannot find another delivery's entry.
    const quint64 delivery = ++m_lastDelivery;
    m_pendingDeliveries.insert(delivery, notification);
    m_service->notify(
        notification.desktopNotification(), this, [this, delivery, notification](std::optional<quint32> id) {
            // Taken back while on its way: it goes as soon as it has an id.
            const bool withdrawn = !m_pendingDeliveries.remove(delivery);
            // remove returns 0 when removeDeliveredNotifications has already taken the entry out
            // while the service was still working.
            if (withdrawn) {
                // The notification is already up by then, so it is closed under its new id
                // straight away.
                if (id)
                    m_service->closeNotification(*id);
                return;
            }
            if (id) {
                m_notificationDict.insert(*id, notification);
                return;
            }
            // The service is listed but failed (it crashed, or could not
            // start): a warning must still reach the user.
            actuallyDeliverNotification(notification);
        });
    // The service is told to stay silent; the sound comes from our own list.
    if (!notification.soundName().isEmpty()) {
        if (const std::shared_ptr<PLSound> sound = PLSound::soundNamed(notification.soundName()))
            sound->play();
    }
}

void MWUserNotificationCenter::scheduleNotification(const MWUserNotification &notification)
{
    // Example: a date 2500 ms ahead gives 2.5 s; deliverNotification has already checked that the
    // date lies ahead.
    const double interval = double(PLClock::now().msecsTo(notification.deliveryDate())) / 1000.0;
    m_scheduledTimers.push_back({MWTimer::timerWithInterval(interval, false,
                                     [this](MWTimer *timer) { deliverNotificationWithTimer(timer); }),
        notification});
}

void MWUserNotificationCenter::deliverNotificationWithTimer(MWTimer *timer)
{
    auto it = std::find_if(m_scheduledTimers.begin(), m_scheduledTimers.end(),
        [timer](const Scheduled &s) { return s.timer.get() == timer; });
    // A timer already taken out by removeDeliveredNotifications finds no entry and delivers
    // nothing.
    if (it == m_scheduledTimers.end())
        return;
    // Keep the timer alive until its block has returned.
    const Scheduled spent = *it;
    m_scheduledTimers.erase(it);
    actuallyDeliverNotification(spent.notification);
    // The copy in spent still holds the timer, so invalidating it here, after delivery, happens
    // while it is alive.
    timer->invalidate();
}

void MWUserNotificationCenter::removeDeliveredNotifications(
    const std::function<bool(const MWUserNotification &)> &matches)
{
    // An empty function matches nothing, and the call does nothing.
    if (!matches)
        return;
    for (auto it = m_notificationDict.begin(); it != m_notificationDict.end();) {
        if (matches(it.value())) {
            if (m_service)
                m_service->closeNotification(it.key());
            it = m_notificationDict.erase(it);
        } else {
            ++it;
        }
    }
    // Pending deliveries dropped here are closed by their callbacks as soon as the service hands
    // out an id.
    m_pendingDeliveries.removeIf(
        [&matches](QHash<quint64, MWUserNotification>::iterator entry) { return matches(entry.value()); });
    for (auto it = m_scheduledTimers.begin(); it != m_scheduledTimers.end();) {
        if (matches(it->notification)) {
            it->timer->invalidate();
            it = m_scheduledTimers.erase(it);
        } else {
            ++it;
        }
    }
    if (m_windowPresenter)
        m_windowPresenter->withdrawNotifications(matches);
}

void MWUserNotificationCenter::actuallyDeliverNotification(const MWUserNotification &notification)
{
    // Without a presenter the notification is only logged with its title, and nothing is shown.
    if (!m_windowPresenter) {
        qCWarning(lcNotifications).noquote()
            << QStringLiteral("No notification windows to show: ") + notification.title();
        return;
    }
    m_windowPresenter->presentNotification(notification);
}

void MWUserNotificationCenter::serviceDidInvokeAction(quint32 id, const QString &actionKey)
{
    // Only the default key activates; the other button and unknown keys are ignored, and the entry
    // stays until the service reports it closed.
    if (actionKey != QLatin1String(MWUserNotification::defaultActionKey))
        return;
    const auto it = m_notificationDict.constFind(id);
    if (it == m_notificationDict.constEnd())
        return;
    // Copied before erase because the iterator's value goes with the entry; once activated, the
    // notification is forgotten, whatever the service reports later.
    const MWUserNotification notification = it.value();
    m_notificationDict.erase(it);
    if (m_delegate)
        m_delegate->mw_userNotificationCenterDidActivate(this, notification);
}

void MWUserNotificationCenter::serviceDidCloseNotification(quint32 id)
{
    m_notificationDict.remove(id);
}

void MWUserNotificationCenter::notificationWindowDidActivate(const MWUserNotification &notification)
{
    if (m_delegate)
        m_delegate->mw_userNotificationCenterDidActivate(this, notification);
}

void MWUserNotificationCenter::notificationWindowDidDismiss(const MWUserNotification &notification)
{
    if (m_delegate)
        m_delegate->mw_userNotificationCenterDidDismiss(this, notification);
}

#include "moc_MWUserNotificationCenter.cpp"
