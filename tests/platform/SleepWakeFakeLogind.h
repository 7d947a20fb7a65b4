#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <vector>

// Just enough of systemd-logind's Manager for the sleep watcher: Inhibit()
// hands out the write end of a pipe as logind does, and the test sends
// PrepareForSleep by hand.
class SleepWakeFakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    explicit SleepWakeFakeLogind(const QString &busAddress);
    ~SleepWakeFakeLogind() override;

    bool isRegistered() const { return m_registered; }
    void sendPrepareForSleep(bool start);
    // Locks whose holder has not closed its end yet.
    int heldInhibitors();
    int inhibitCalls() const { return int(m_calls.size()); }
    QStringList lastInhibitArguments() const { return m_calls.empty() ? QStringList() : m_calls.back(); }

public Q_SLOTS:
    Q_SCRIPTABLE QDBusUnixFileDescriptor Inhibit(
        const QString &what, const QString &who, const QString &why, const QString &mode);

private:
    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
    std::vector<int> m_readEnds;
    std::vector<QStringList> m_calls;
};
