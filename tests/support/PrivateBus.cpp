/*
 * Starts a private dbus-daemon, reads the bus address it prints, and hands out named connections
 * to it that are closed before the daemon is ended.
 */
#include "PrivateBus.h"

PrivateBus::PrivateBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    m_daemon.setReadChannel(QProcess::StandardOutput);
    // Waits until a whole line has arrived. If none comes, readLine gives an empty address, which
    // isRunning reports as not running.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(30000)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    // Connections are closed before the daemon ends, unlike kill(), which ends the daemon while
    // they stay open.
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    // Connection names are process-wide; several buses in one test program
    // must not share them.
    const QString unique = name + QLatin1Char('@') + m_address;
    m_connections << unique;
    return QDBusConnection::connectToBus(m_address, unique);
}

void PrivateBus::kill()
{
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}
