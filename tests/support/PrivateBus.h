#pragma once

#include <QProcess>
#include <QString>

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

    // Empty when the daemon could not be started.
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
