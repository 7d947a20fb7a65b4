/*
 * Finds the sibling executables of the running program and replaces the process with one of them.
 * runningPrefix() reads /proc/self/exe and has PLBundle turn it into the tree's prefix, from which
 * PLBundle gives each executable's path. replaceWith() calls execv with the same argv and returns
 * a message only when it could not.
 */
#include "PLAppHandOver.h"

#include "PLBundle.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

namespace {
// The prefix of the tree the running program belongs to.
QString runningPrefix()
{
    char buffer[PATH_MAX];
    // readlink() does not add a terminator, so the length is passed to fromLocal8Bit() instead.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return PLBundle::prefix(QString::fromLocal8Bit(buffer, qsizetype(length)));
}

QString replaceWith(const QString &path, const QString &what, char *argv[])
{
    // An empty path means no prefix was found, and the message names /proc/self/exe as the cause.
    if (path.isEmpty())
        return QStringLiteral("cannot find %1: /proc/self/exe cannot be read (%2)")
            .arg(what, QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray file = path.toLocal8Bit();
    ::execv(file.constData(), argv);
    // execv() returns only on failure, so reaching here means errno holds its reason.
    return QStringLiteral("cannot start %1 %2: %3")
        .arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

QString PLAppHandOver::appExecutablePath()
{
    const QString prefix = runningPrefix();
    return prefix.isEmpty() ? QString() : PLBundle::appExecutablePath(prefix);
}

QString PLAppHandOver::commandsExecutablePath()
{
    const QString prefix = runningPrefix();
    return prefix.isEmpty() ? QString() : PLBundle::commandsExecutablePath(prefix);
}

QString PLAppHandOver::replaceWithApp(char *argv[])
{
    return replaceWith(appExecutablePath(), QStringLiteral("the app"), argv);
}

QString PLAppHandOver::replaceWithCommands(char *argv[])
{
    return replaceWith(commandsExecutablePath(), QStringLiteral("the command line"), argv);
}
