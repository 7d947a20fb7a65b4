/*
 * Turns the running program's own path into the prefix of its installed tree, then builds every
 * other path below that prefix from the folder names fixed at build time. prefix() strips a known
 * folder from the program's folder. The path helpers join prefix, folder and file name. The
 * resource and guide lookups return a path only when the file exists, so their callers test for a
 * null string.
 */
#include "PLBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// The folders below the prefix, as the build was configured (GNUInstallDirs).
const QLatin1String kBinDir(AMPORA_BINDIR);
const QLatin1String kLibexecDir(AMPORA_LIBEXECDIR);
const QLatin1String kResourcesDir(AMPORA_RESOURCESDIR);
const QLatin1String kGuideDir(AMPORA_GUIDEDIR);

// Joins the parts and normalises the result. With the libexec folder set to "libexec/ampora",
// "/usr" and "ampora-app" give "/usr/libexec/ampora/ampora-app", and any doubled or stray slashes
// vanish.
QString below(const QString &prefix, QLatin1String folder, QLatin1String file)
{
    return QDir::cleanPath(prefix + QLatin1Char('/') + folder + QLatin1Char('/') + file);
}

// `folder` with `tail` (a relative path) removed from its end, or a null
// string when it does not end so.
QString without(const QString &folder, QLatin1String tail)
{
    // The leading slash makes only whole folder names match: "/opt/xlibexec/ampora" does not end
    // in "/libexec/ampora".
    const QString suffix = QLatin1Char('/') + QDir::cleanPath(tail);
    if (!folder.endsWith(suffix))
        return {};
    const QString rest = folder.chopped(suffix.size());
    // A tree installed at the root ("/libexec/ampora") leaves an empty rest, which stands for the
    // prefix "/".
    return rest.isEmpty() ? QStringLiteral("/") : rest;
}
} // namespace

QString PLBundle::prefix(const QString &programPath)
{
    const QString folder = QFileInfo(QDir::cleanPath(programPath)).path();
    // The first configured folder that the program sits in decides the prefix. A program elsewhere
    // falls through to the parent of its own folder, so /home/u/build/tests/t gives /home/u/build.
    for (const QLatin1String tail : {kLibexecDir, kBinDir}) {
        const QString prefix = without(folder, tail);
        if (!prefix.isNull())
            return prefix;
    }
    return QFileInfo(folder).path();
}

QString PLBundle::runningPrefix()
{
    return prefix(QCoreApplication::applicationFilePath());
}

QString PLBundle::commandExecutablePath(const QString &prefix)
{
    return below(prefix, kBinDir, QLatin1String("ampora"));
}

QString PLBundle::appExecutablePath(const QString &prefix)
{
    return below(prefix, kLibexecDir, QLatin1String("ampora-app"));
}

QString PLBundle::commandsExecutablePath(const QString &prefix)
{
    return below(prefix, kLibexecDir, QLatin1String("ampora-commands"));
}

QString PLBundle::helperExecutablePath(const QString &prefix)
{
    return below(prefix, kLibexecDir, QLatin1String("ampora-helper"));
}

QString PLBundle::helperExecutablePath()
{
    return helperExecutablePath(runningPrefix());
}

QString PLBundle::resourcesDirectory()
{
    // An empty variable counts as unset.
    const QString fromEnvironment = qEnvironmentVariable("AMPORA_RESOURCES_DIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return runningPrefix() + QLatin1Char('/') + kResourcesDir;
}

QString PLBundle::pathForResource(const QString &name, const QString &type)
{
    // Names come from the program itself ("Help/UserGuide" lies in a
    // subfolder), but keep them inside the folder: no empty, hidden, "."
    // or ".." part, nothing absolute.
    const QStringList parts = name.split(QLatin1Char('/'));
    // Splitting "../x" yields "..", and "/etc/x" or "a//b" yields an empty part, so each of these
    // is refused with a null string before any file is looked at.
    if (std::any_of(parts.cbegin(), parts.cend(),
            [](const QString &part) { return part.isEmpty() || part.startsWith(QLatin1Char('.')); }))
        return {};
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    const QString path = resourcesDirectory() + QLatin1Char('/') + fileName;
    // A missing file and a folder of that name both give a null string.
    return QFileInfo(path).isFile() ? path : QString();
}

QString PLBundle::userGuidePath()
{
    const QString path = below(runningPrefix(), kGuideDir, QLatin1String("UserGuide.html"));
    return QFileInfo(path).isFile() ? path : QString();
}
