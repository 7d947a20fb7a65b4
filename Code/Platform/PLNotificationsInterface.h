#pragma once

#include <QDBusAbstractInterface>

// The org.freedesktop.Notifications object on a bus. Declaring the service's
// signals here lets QtDBus forward them as ordinary Qt signals.
class PLNotificationsInterface : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.freedesktop.Notifications";
    static constexpr const char *objectPath = "/org/freedesktop/Notifications";

    PLNotificationsInterface(const QDBusConnection &connection, QObject *parent = nullptr)
        : QDBusAbstractInterface(
            QLatin1String(serviceName), QLatin1String(objectPath), serviceName, connection, parent)
    { }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};
