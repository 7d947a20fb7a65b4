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
    for (const std::shared_ptr<MWTimer> &timer : m_scheduledTimers)
        timer->invalidate();
}

void MWUserNotificationCenter::setWindowPresenter(
    std::unique_ptr<MWUserNotificationWindowPresenter> presenter)
{
    m_windowPresenter = std::move(presenter);
    if (m_windowPresenter)
        m_windowPresenter->setCenter(this);
}

bool MWUserNotificationCenter::supportsNotificationCenter() const
{
    return m_service && m_service->isAvailable();
}

void MWUserNotificationCenter::deliverNotification(const MWUserNotification &notification)
{
    if (supportsNotificationCenter()) {
        deliverToService(notification);
        return;
    }
    const QDateTime deliveryDate = notification.deliveryDate();
    if (deliveryDate.isValid() && PLClock::now().msecsTo(deliveryDate) > 0)
        scheduleNotification(notification);
    else
        actuallyDeliverNotification(notification);
}

void MWUserNotificationCenter::deliverToService(const MWUserNotification &notification)
{
    m_service->notify(
        notification.desktopNotification(), this, [this, notification](std::optional<quint32> id) {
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
    const double interval = double(PLClock::now().msecsTo(notification.deliveryDate())) / 1000.0;
    m_scheduledTimers.push_back(MWTimer::timerWithInterval(interval, false,
        [this, notification](MWTimer *timer) { deliverNotificationWithTimer(timer, notification); }));
}

void MWUserNotificationCenter::deliverNotificationWithTimer(
    MWTimer *timer, const MWUserNotification &notification)
{
    // Keep the timer alive until its block has returned.
    std::shared_ptr<MWTimer> spent;
    auto it = std::find_if(m_scheduledTimers.begin(), m_scheduledTimers.end(),
        [timer](const std::shared_ptr<MWTimer> &t) { return t.get() == timer; });
    if (it != m_scheduledTimers.end()) {
        spent = *it;
        m_scheduledTimers.erase(it);
    }
    actuallyDeliverNotification(notification);
    timer->invalidate();
}

void MWUserNotificationCenter::actuallyDeliverNotification(const MWUserNotification &notification)
{
    if (!m_windowPresenter) {
        qCWarning(lcNotifications).noquote()
            << QStringLiteral("No notification windows to show: ") + notification.title();
        return;
    }
    m_windowPresenter->presentNotification(notification);
}

void MWUserNotificationCenter::serviceDidInvokeAction(quint32 id, const QString &actionKey)
{
    if (actionKey != QLatin1String(MWUserNotification::defaultActionKey))
        return;
    const auto it = m_notificationDict.constFind(id);
    if (it == m_notificationDict.constEnd())
        return;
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
