/*
 * Identifies the panel that displays status items by the indicator services registered on the bus,
 * or else by the process that owns the StatusNotifierWatcher name. From that it answers whether
 * the panel shows labels and whether it is dark. The owner is found by asking the bus for its pid
 * and reading the process's command name from /proc.
 */
#include "PLStatusHostLabels.h"

#include "PLPanelThemes.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFile>

namespace {
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
}

QString PLStatusHostLabels::ownerProcessName(const QDBusConnection &bus, const QString &serviceName)
{
    if (!bus.isConnected() || !bus.interface())
        return {};
    const QDBusReply<uint> pid = bus.interface()->servicePid(serviceName);
    // An error or pid 0 leaves the owner unknown; the null string then matches no known panel.
    if (!pid.isValid() || pid.value() == 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // The comm file ends in a newline, which trimmed() removes.
    return QString::fromUtf8(comm.readAll()).trimmed();
}

bool PLStatusHostLabels::hostShowsLabels(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    QDBusConnectionInterface *names = bus.interface();
    // The indicator service of Ayatana (and Canonical before it) hands items
    // to the indicator panels, which show the label.
    for (const char *service : {"org.ayatana.indicator.application", "com.canonical.indicator.application"})
        if (names->isServiceRegistered(QLatin1String(service)).value())
            return true;
    // /proc/<pid>/comm keeps the first 15 characters of the command name.
    const QString owner = ownerProcessName(bus, watcherService);
    // Any other owner, or none, counts as not showing labels.
    return owner == QLatin1String("gnome-shell") || owner.startsWith(QLatin1String("indicator-appli"))
        || owner.startsWith(QLatin1String("ayatana-indicat"));
}

std::optional<bool> PLStatusHostLabels::hostPanelIsDark(const QDBusConnection &bus)
{
    // Checked before the bus test: without a bus the owner name is null, so the order does not
    // change the result.
    if (ownerProcessName(bus, watcherService) == QLatin1String("gnome-shell"))
        return true;
    if (!bus.isConnected() || !bus.interface())
        return std::nullopt;
    const QDBusReply<uint> pid = bus.interface()->servicePid(watcherService);
    // An invalid pid reply is passed on as 0.
    switch (PLPanelThemes::panelOfProcess(pid.isValid() ? pid.value() : 0)) {
    case PLPanelThemes::Panel::Xfce:
        return PLPanelThemes::xfcePanelIsDark(bus);
    case PLPanelThemes::Panel::Lxqt:
        return PLPanelThemes::lxqtPanelIsDark();
    case PLPanelThemes::Panel::Plasma:
        return PLPanelThemes::plasmaPanelIsDark();
    case PLPanelThemes::Panel::Unknown:
        break;
    }
    // An unidentified panel gives no answer, std::nullopt.
    return std::nullopt;
}
