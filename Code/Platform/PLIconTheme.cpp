/*
 * Tells whether an icon file of a given name exists anywhere under the user's ~/.icons, each
 * generic data folder's icons folder or /usr/share/pixmaps, searching all subfolders for .png,
 * .svg, .svgz or .xpm files. hasIcon keeps every answer in a static hash for the rest of the run,
 * so an icon installed later is not seen until the program restarts.
 */
#include "PLIconTheme.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QStandardPaths>

namespace {
bool lookUp(const QString &name)
{
    // Empty names and names with a slash are refused before any disk search.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    QStringList roots {QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        roots << data + QStringLiteral("/icons");
    roots << QStringLiteral("/usr/share/pixmaps");
    const QStringList files {name + QStringLiteral(".png"), name + QStringLiteral(".svg"),
        name + QStringLiteral(".svgz"), name + QStringLiteral(".xpm")};
    for (const QString &root : roots) {
        QDirIterator it(
            root, files, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        // The first match in any subfolder is enough, so the walk stops there.
        if (it.hasNext())
            return true;
    }
    return false;
}
} // namespace

bool PLIconTheme::hasIcon(const QString &name)
{
    // Main thread only, like the notifications that ask.
    static QHash<QString, bool> known;
    const auto it = known.constFind(name);
    if (it != known.constEnd())
        return it.value();
    const bool found = lookUp(name);
    known.insert(name, found);
    return found;
}
