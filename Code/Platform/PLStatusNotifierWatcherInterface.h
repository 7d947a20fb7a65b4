#pragma once

#include <QDBusAbstractInterface>

// The StatusNotifierWatcher on a bus. Declaring its signals here lets QtDBus
// forward them as ordinary Qt signals.
class PLStatusNotifierWatcherInterface : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    static constexpr const char *serviceName = "org.kde.StatusNotifierWatcher";
    static constexpr const char *objectPath = "/StatusNotifierWatcher";

    PLStatusNotifierWatcherInterface(const QDBusConnection &connection, QObject *parent = nullptr)
        : QDBusAbstractInterface(
            QLatin1String(serviceName), QLatin1String(objectPath), serviceName, connection, parent)
    { }

Q_SIGNALS:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();
};
