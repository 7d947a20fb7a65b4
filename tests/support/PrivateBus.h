#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

// A dbus-daemon of the test's own, for as long as the object lives. It
// stands in for the session bus, or for the system bus where a fake system
// service answers on it.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    // Empty when the daemon could not be started.
    QString address() const { return m_address; }
    // The daemon's process, for a test that ends it from another thread.
    qint64 processId() const { return m_daemon.processId(); }
    // A connection of the test's own (each name gets its own connection),
    // closed with the bus.
    QDBusConnection connect(const QString &name) const;
    // Ends the daemon while its clients are still connected, as a session
    // whose bus dies.
    void kill();

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};
