#pragma once

#include "PLLoginItems.h"

// Login items as XDG autostart entries:
// $XDG_CONFIG_HOME/autostart/<identifier>.desktop, whose Exec is the
// login helper of the running program's tree.
class PLXdgAutostart : public PLLoginItems
{
public:
    bool setEnabled(const QString &identifier, bool enabled) override;
    // An entry of ours is there and not switched off by the desktop.
    std::optional<bool> isEnabled(const QString &identifier) const override;
    bool renew(const QString &identifier) override;

    static QString autostartDirectory();
    static QString entryPath(const QString &identifier);
    static QByteArray entryContents(const QString &executable);
    // Writes the entry that starts `executable`; refuses (with a log line)
    // a path that no Exec line can hold.
    static bool writeEntry(const QString &identifier, const QString &executable);
};
