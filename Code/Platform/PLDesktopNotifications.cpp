/*
 * Client for the desktop notification service, built on a generated interface and a watcher of the
 * service's bus name. The interface's signals are re-emitted as this object's signals. Owner
 * changes from the watcher keep m_running current and raise serviceWentAway when an owner
 * disappears. Notifications are sent asynchronously, and each answer reaches its caller's callback
 * through a pending-call watcher.
 */
#include "PLDesktopNotifications.h"

#include "PLLogCategories.h"
#include "PLNotificationsInterface.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QPointer>

PLDesktopNotifications::PLDesktopNotifications(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_interface(std::make_unique<PLNotificationsInterface>(bus))
    , m_serviceWatcher(
          std::make_unique<QDBusServiceWatcher>(QLatin1String(PLNotificationsInterface::serviceName), bus,
              QDBusServiceWatcher::WatchForOwnerChange))
    , m_bus(bus)
{
    connect(m_interface.get(), &PLNotificationsInterface::ActionInvoked, this,
        [this](uint id, const QString &actionKey) { Q_EMIT actionInvoked(id, actionKey); });
    connect(m_interface.get(), &PLNotificationsInterface::NotificationClosed, this,
        [this](uint id, uint reason) { Q_EMIT notificationClosed(id, reason); });
    // The timeout applies to every call made through this interface, Notify included.
    m_interface->setTimeout(kNotifyTimeoutMilliseconds);
    connect(m_serviceWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &oldOwner, const QString &newOwner) {
            const bool wasRunning = m_running;
            // An empty new owner means the service left the bus.
            m_running = !newOwner.isEmpty();
            if (m_running && !wasRunning)
                qCInfo(lcNotifications).noquote()
                    << QStringLiteral("The desktop's notification service is there; notifications go "
                                      "to it");
            // Any previous owner, whether it quit or was replaced, means its notifications and ids
            // are no longer valid.
            if (!oldOwner.isEmpty())
                Q_EMIT serviceWentAway();
        });
    // Asked once the watcher runs, so that no change falls between the two.
    if (QDBusConnectionInterface *busInterface = bus.isConnected() ? bus.interface() : nullptr) {
        const QString name = QLatin1String(PLNotificationsInterface::serviceName);
        // If the call fails, QDBusReply::value gives false, so the service counts as not running.
        m_running = busInterface->isServiceRegistered(name).value();
        const QDBusReply<QStringList> activatable = busInterface->activatableServiceNames();
        // Activatable names are checked only here, so m_activatable never changes afterwards.
        m_activatable = activatable.isValid() && activatable.value().contains(name);
    }
}

PLDesktopNotifications::~PLDesktopNotifications() = default;

bool PLDesktopNotifications::isServiceAvailable(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    QDBusConnectionInterface *busInterface = bus.interface();
    if (!busInterface)
        return false;
    const QString name = QLatin1String(PLNotificationsInterface::serviceName);
    // A running service is enough; only otherwise is the bus asked whether it could start one.
    if (busInterface->isServiceRegistered(name).value())
        return true;
    const QDBusReply<QStringList> activatable = busInterface->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

std::unique_ptr<PLDesktopNotifications> PLDesktopNotifications::createIfAvailable(const QDBusConnection &bus)
{
    if (!isServiceAvailable(bus))
        return nullptr;
    return std::make_unique<PLDesktopNotifications>(bus);
}

bool PLDesktopNotifications::isAvailable() const
{
    // The cached flags are checked first, so a live bus query happens only when both are false.
    if (m_running || m_activatable)
        return true;
    // The owner change may not have arrived yet: the bus knows now.
    QDBusConnectionInterface *busInterface = m_bus.isConnected() ? m_bus.interface() : nullptr;
    return busInterface
        && busInterface->isServiceRegistered(QLatin1String(PLNotificationsInterface::serviceName)).value();
}

std::unique_ptr<PLDesktopNotifications> PLDesktopNotifications::create(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return nullptr;
    return std::make_unique<PLDesktopNotifications>(bus);
}

void PLDesktopNotifications::notify(
    const PLDesktopNotification &notification, const QObject *context, NotifyReply reply)
{
    // The second argument is replaces_id; 0 asks for a new notification rather than replacing one.
    const QDBusPendingCall call = m_interface->asyncCall(QStringLiteral("Notify"), notification.appName,
        uint(0), notification.appIcon, notification.summary, notification.body, notification.actions,
        notification.hints, notification.expireTimeout);
    // The watcher is parented to this object, so callbacks pending at destruction are dropped with
    // it.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    QPointer<const QObject> guard(context);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, guard, reply = std::move(reply)] {
        // deleteLater lets the watcher still be read below in this handler.
        watcher->deleteLater();
        const QDBusPendingReply<uint> result = *watcher;
        if (result.isError())
            qCWarning(lcNotifications).noquote()
                << QStringLiteral("The notification service failed: ") + result.error().message();
        // The error is logged even when nobody waits for the reply. An empty callback or a
        // destroyed context skips the callback.
        if (!guard || !reply)
            return;
        // On failure, including the timeout, the callback receives nullopt instead of an id.
        reply(result.isError() ? std::nullopt : std::optional<quint32>(result.value()));
    });
}

void PLDesktopNotifications::closeNotification(quint32 id)
{
    // Fire and forget: the reply, including any error, is not examined.
    m_interface->asyncCall(QStringLiteral("CloseNotification"), id);
}

#include "moc_PLDesktopNotifications.cpp"
