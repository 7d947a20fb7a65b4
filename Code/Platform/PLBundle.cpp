#include "PLBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString contentsDirectory()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(appDir + QStringLiteral("/.."));
}
} // namespace

QString PLBundle::resourcesDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("AMPORA_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return contentsDirectory() + QStringLiteral("/Resources");
}

QString PLBundle::pathForResource(const QString &name, const QString &type)
{
    // Names come from the program itself, but keep them inside the folder.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = resourcesDirectory() + QLatin1Char('/') + fileName;
    return QFileInfo(path).isFile() ? path : QString();
}

QString PLBundle::helperExecutablePath()
{
    return contentsDirectory() + QStringLiteral("/Library/LoginItems/AmporaHelper");
}

QString PLBundle::mainExecutablePath()
{
    return contentsDirectory() + QStringLiteral("/MacOS/Ampora");
}
