#include "PLBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {
// The running program is one of the bundle's main programs (Ampora, AmporaApp).
QString runningContentsDirectory()
{
    return PLBundle::contentsDirectory(
        QCoreApplication::applicationFilePath(), PLBundle::mainExecutableInContents);
}
} // namespace

QString PLBundle::contentsDirectory(const QString &programPath, const char *layoutPath)
{
    QStringList components = QDir::cleanPath(programPath).split(QLatin1Char('/'));
    const qsizetype depth = QLatin1String(layoutPath).count(QLatin1Char('/')) + 1;
    components.resize(std::max<qsizetype>(0, components.size() - depth));
    return components.join(QLatin1Char('/'));
}

QString PLBundle::resourcesDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("AMPORA_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return runningContentsDirectory() + QStringLiteral("/Resources");
}

QString PLBundle::pathForResource(const QString &name, const QString &type)
{
    // Names come from the program itself ("Help/UserGuide" lies in a
    // subfolder), but keep them inside the folder: no empty, hidden, "."
    // or ".." part, nothing absolute.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (std::any_of(parts.cbegin(), parts.cend(),
            [](const QString &part) { return part.isEmpty() || part.startsWith(QLatin1Char('.')); }))
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = resourcesDirectory() + QLatin1Char('/') + fileName;
    return QFileInfo(path).isFile() ? path : QString();
}

QString PLBundle::helperExecutablePath()
{
    return runningContentsDirectory() + QLatin1Char('/') + QLatin1String(helperExecutableInContents);
}
