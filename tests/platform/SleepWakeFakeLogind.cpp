/*
 * Serves a fake logind Manager on its own bus connection. The constructor connects under a fresh
 * name, exports the scriptable Inhibit slot at the logind path and claims the logind service, and
 * the destructor undoes all of this. Each Inhibit call records its four arguments and hands back a
 * pipe's write end while keeping the read end. heldInhibitors then polls those read ends to count
 * the locks a caller still holds open, and sendPrepareForSleep sends the signal by hand.
 */
#include "SleepWakeFakeLogind.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
QString uniqueName()
{
    // A fresh connection name each time: connectToBus with a name already in use hands back that
    // same connection, so a second fake made after a restart would otherwise share the first one's
    // state.
    return QStringLiteral("fake-logind-") + QUuid::createUuid().toString(QUuid::Id128);
}
} // namespace

SleepWakeFakeLogind::SleepWakeFakeLogind(const QString &busAddress)
    : m_connectionName(uniqueName())
    , m_bus(QDBusConnection::connectToBus(busAddress, m_connectionName))
{
    // The && chain stops at the first step that fails and leaves m_registered false. Registering
    // the service fails, for instance, while another connection still owns the name.
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(
            QStringLiteral("/org/freedesktop/login1"), this, QDBusConnection::ExportScriptableSlots)
        && m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

SleepWakeFakeLogind::~SleepWakeFakeLogind()
{
    m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    // Dropping the connection is what makes the bus report the logind name as gone, which the
    // watcher sees as logind leaving.
    QDBusConnection::disconnectFromBus(m_connectionName);
    for (int fd : m_readEnds)
        ::close(fd);
}

QDBusUnixFileDescriptor SleepWakeFakeLogind::Inhibit(
    const QString &what, const QString &who, const QString &why, const QString &mode)
{
    m_calls.push_back({what, who, why, mode});
    int fds[2];
    // If the pipe cannot be made, the call is still counted and an invalid descriptor comes back,
    // with no read end kept.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return QDBusUnixFileDescriptor();
    m_readEnds.push_back(fds[0]);
    // The descriptor object keeps a copy of its own; ours goes at once so
    // that only the caller's end keeps the lock.
    QDBusUnixFileDescriptor writeEnd(fds[1]);
    ::close(fds[1]);
    return writeEnd;
}

void SleepWakeFakeLogind::sendPrepareForSleep(bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    signal << start;
    m_bus.send(signal);
}

int SleepWakeFakeLogind::heldInhibitors()
{
    int held = 0;
    for (int fd : m_readEnds) {
        pollfd p {fd, POLLIN, 0};
        // A zero timeout makes this a plain check. Once every copy of the write end is closed, the
        // read end reports a hang-up and poll returns 1. For example, with two read ends where the
        // caller closed the first lock, the count is 1.
        if (::poll(&p, 1, 0) == 0)
            ++held; // no hang-up: a writer still has it open
    }
    return held;
}
