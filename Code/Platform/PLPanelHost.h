#pragma once

#include <QString>

// How the panel that shows the status item treats clicks. GNOME Shell's
// AppIndicator extension opens the menu on a click and activates the item
// only on a double click; every other host activates on a single click.
class PLPanelHost
{
public:
    // Decided from the process that owns the StatusNotifierWatcher (its
    // name, empty when unknown), else from XDG_CURRENT_DESKTOP.
    static bool activatesOnDoubleClick(const QString &watcherOwnerProcess, const QString &currentDesktop);
    // The same for this session now.
    static bool activatesOnDoubleClick();

private:
    static QString watcherOwnerProcess();
};
