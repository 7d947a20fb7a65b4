#include "PLAppHandOver.h"

#include "PLBundle.h"

#include <QByteArray>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unistd.h>

QString PLAppHandOver::appExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    const QString self = QString::fromLocal8Bit(buffer, qsizetype(length));
    return PLBundle::appExecutablePath(PLBundle::prefix(self));
}

QString PLAppHandOver::replaceWithApp(char *argv[])
{
    const QString path = appExecutablePath();
    if (path.isEmpty())
        return QStringLiteral("cannot find the app: /proc/self/exe cannot be read (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray file = path.toLocal8Bit();
    ::execv(file.constData(), argv);
    return QStringLiteral("cannot start the app %1: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
}
