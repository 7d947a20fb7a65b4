#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Opens the desktop's own notification settings. Only programs from a fixed
// list are ever started, each for the desktop it belongs to, found on PATH
// and started directly (never through a shell).
class PLDesktopNotificationSettings
{
public:
    struct Command
    {
        QString program; // absolute path, as found on PATH
        QStringList arguments;
    };

    // The command for the running desktop ($XDG_CURRENT_DESKTOP), or none
    // when this desktop's settings cannot be opened.
    static std::optional<Command> commandForCurrentDesktop();
    // The same for the given desktop names and search path (an empty path
    // list searches $PATH).
    static std::optional<Command> commandFor(
        const QStringList &desktops, const QStringList &searchPaths = {});

    static bool isAvailable() { return commandForCurrentDesktop().has_value(); }
    // Starts the command, detached. False (with a log line) when there is
    // none or it could not start.
    static bool open();
};
