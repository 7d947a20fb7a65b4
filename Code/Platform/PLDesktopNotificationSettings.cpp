/*
 * Finds and starts the program that opens the running desktop's notification settings. The desktop
 * names come from XDG_CURRENT_DESKTOP. They are matched case-insensitively against a fixed table
 * of desktop, program and arguments. The first program found as an executable is started detached
 * with its arguments.
 */
#include "PLDesktopNotificationSettings.h"

#include "PLLogCategories.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
struct KnownCommand
{
    // Compared case-insensitively against each name listed in XDG_CURRENT_DESKTOP.
    const char *desktop; // as named in XDG_CURRENT_DESKTOP
    const char *program;
    QStringList arguments;
};

// In order of preference within a desktop.
const QList<KnownCommand> &knownCommands()
{
    static const QList<KnownCommand> commands {
        {"GNOME", "gnome-control-center", {QStringLiteral("notifications")}},
        {"Unity", "gnome-control-center", {QStringLiteral("notifications")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_notifications")}},
        {"KDE", "systemsettings5", {QStringLiteral("kcm_notifications")}},
        {"KDE", "kcmshell6", {QStringLiteral("kcm_notifications")}},
        {"KDE", "kcmshell5", {QStringLiteral("kcm_notifications")}},
        {"XFCE", "xfce4-notifyd-config", {}},
        {"LXQt", "lxqt-config-notificationd", {}},
        {"X-Cinnamon", "cinnamon-settings", {QStringLiteral("notifications")}},
        {"Budgie", "budgie-control-center", {QStringLiteral("notifications")}},
        {"MATE", "mate-notification-properties", {}},
    };
    return commands;
}
} // namespace

std::optional<PLDesktopNotificationSettings::Command> PLDesktopNotificationSettings::commandFor(
    const QStringList &desktops, const QStringList &searchPaths)
{
    // Desktops are tried in the order listed, then table entries in their order, so the earliest
    // listed desktop wins. Example: "ubuntu:GNOME" matches nothing for "ubuntu", then picks
    // gnome-control-center if installed.
    for (const QString &desktop : desktops) {
        for (const KnownCommand &known : knownCommands()) {
            if (desktop.compare(QLatin1String(known.desktop), Qt::CaseInsensitive) != 0)
                continue;
            const QString program
                = QStandardPaths::findExecutable(QString::fromLatin1(known.program), searchPaths);
            // A missing program does not end the search; the next entry for the same desktop is
            // tried.
            if (!program.isEmpty())
                return Command {program, known.arguments};
        }
    }
    return std::nullopt;
}

std::optional<PLDesktopNotificationSettings::Command>
PLDesktopNotificationSettings::commandForCurrentDesktop()
{
    const QStringList desktops
        = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return commandFor(desktops);
}

bool PLDesktopNotificationSettings::open()
{
    const std::optional<Command> command = commandForCurrentDesktop();
    if (!command) {
        qCWarning(lcNotifications).noquote()
            << QStringLiteral("This desktop's notification settings cannot be opened");
        return false;
    }
    // Started directly with an argument list, so no shell parses the program or arguments.
    if (!QProcess::startDetached(command->program, command->arguments)) {
        qCWarning(lcNotifications).noquote() << QStringLiteral("Could not start %1").arg(command->program);
        return false;
    }
    return true;
}
