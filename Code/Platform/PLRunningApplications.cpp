/*
 * Answers whether a program runs by asking the session bus whether its identifier is a registered
 * name, and starts programs detached.
 */
#include "PLRunningApplications.h"

#include <QDBusConnectionInterface>
#include <QProcess>

bool PLRunningApplications::isRunning(const QString &identifier, const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(identifier);
    // An error reply counts as not running.
    return reply.isValid() && reply.value();
}

bool PLRunningApplications::launch(const QString &executablePath)
{
    return QProcess::startDetached(executablePath, {});
}
