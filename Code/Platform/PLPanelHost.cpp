/*
 * Decides whether the panel that shows the status item activates it on a double click. It goes
 * first by the name of the process that owns the StatusNotifierWatcher on the session bus, read
 * from /proc, and only when that is unknown by XDG_CURRENT_DESKTOP. The two-argument form only
 * compares strings, and the form without arguments gathers both inputs on every call.
 */
#include "PLPanelHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QStringList>

bool PLPanelHost::activatesOnDoubleClick(const QString &watcherOwnerProcess, const QString &currentDesktop)
{
    // A known owner decides alone: only "gnome-shell" gives true, whatever the desktop variable
    // says.
    if (!watcherOwnerProcess.isEmpty())
        return watcherOwnerProcess == QLatin1String("gnome-shell");
    // "ubuntu:GNOME" is GNOME Shell too; "Budgie:GNOME" or
    // "GNOME-Flashback:GNOME" name another panel first.
    for (const QString &desktop : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // "ubuntu:GNOME" skips ubuntu and then returns true; "Budgie:GNOME" returns false at
        // Budgie, since only the first entry that is not ubuntu counts.
        if (desktop.compare(QLatin1String("ubuntu"), Qt::CaseInsensitive) == 0)
            continue;
        return desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool PLPanelHost::activatesOnDoubleClick()
{
    // Asked afresh: the panel may have been replaced since the last time.
    return activatesOnDoubleClick(watcherOwnerProcess(), qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QString PLPanelHost::watcherOwnerProcess()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return {};
    const auto pid = bus.interface()->servicePid(QStringLiteral("org.kde.StatusNotifierWatcher"));
    // A pid of 0 is treated as no answer.
    if (!pid.isValid() || pid.value() == 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // The comm file ends in a newline, which trimmed() removes.
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}
