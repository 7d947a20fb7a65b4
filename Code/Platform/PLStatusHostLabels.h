#pragma once

#include <QDBusConnection>
#include <optional>

// Whether the panel that displays StatusNotifierItems shows their
// XAyatanaLabel text. Only the Ayatana/Canonical indicator service and
// GNOME Shell's AppIndicator extension do; KDE Plasma, XFCE, the XEmbed
// bridges and the rest ignore the label. Anything we cannot identify counts
// as not showing labels, since then the text is drawn into the icon and is
// still seen once.
class PLStatusHostLabels
{
public:
    static bool hostShowsLabels(const QDBusConnection &bus);
    // Whether the panel behind the items is known to be dark whatever the
    // desktop's colour scheme: GNOME Shell's top bar is; Xfce's and LXQt's
    // panels say so in their settings. Unknown otherwise.
    static std::optional<bool> hostPanelIsDark(const QDBusConnection &bus);
    // The command name of the process that owns a bus name, or a null string.
    static QString ownerProcessName(const QDBusConnection &bus, const QString &serviceName);
};
