/*
 * Finds notification sound files on disk and turns them into name and path entries. The user
 * folder, the XDG_DATA_DIRS folders and the app's Resources/Sounds are combined in an order chosen
 * by each caller. entriesInFolders walks each root's top level and the stereo subfolder of each of
 * its themes. The listing functions sort the names, while pathForSoundNamed takes the first entry
 * whose name matches, so only the lookup relies on folder order.
 */
#include "PLSystemSounds.h"

#include "PLBundle.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
// What libcanberra can decode.
bool isPlayableFile(const QFileInfo &info)
{
    // The suffix is lowercased first, so "Alert.WAV" passes, and a zero-byte file is rejected even
    // with a good suffix.
    static const QStringList extensions {QStringLiteral("oga"), QStringLiteral("ogg"), QStringLiteral("wav")};
    return info.isFile() && info.isReadable() && info.size() > 0
        && extensions.contains(info.suffix().toLower());
}

void appendPlayableFiles(const QString &folder, QList<PLSystemSounds::Entry> &entries)
{
    // A missing or unreadable folder gives an empty list, so an absent XDG folder adds nothing.
    // completeBaseName drops only the last suffix, so "bell.ding.oga" is named "bell.ding".
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        if (isPlayableFile(info))
            entries.append({info.completeBaseName(), info.absoluteFilePath()});
    }
}

QStringList sortedNames(const QList<PLSystemSounds::Entry> &entries)
{
    QStringList names;
    names.reserve(entries.size());
    for (const PLSystemSounds::Entry &entry : entries)
        names.append(entry.name);
    // The order is plain code point with no locale, so "Zap" sorts before "alarm". A name found in
    // several folders stays once for each folder.
    std::sort(names.begin(), names.end(),
        [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseSensitive) < 0; });
    return names;
}
} // namespace

QStringList PLSystemSounds::userSoundFolders()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is not valid under the XDG base directory rules, so it falls back
    // to ~/.local/share, the same as when it is unset.
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return {dataHome + QStringLiteral("/sounds")};
}

QStringList PLSystemSounds::systemSoundFolders()
{
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    QStringList folders;
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries in XDG_DATA_DIRS are invalid and are skipped.
        if (QDir::isRelativePath(dir))
            continue;
        // cleanPath makes "/usr/share/" and "/usr/share" the same folder, so the contains check
        // drops a repeated entry.
        const QString folder = QDir::cleanPath(dir) + QStringLiteral("/sounds");
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString PLSystemSounds::bundleSoundFolder()
{
    return PLBundle::resourcesDirectory() + QStringLiteral("/Sounds");
}

QList<PLSystemSounds::Entry> PLSystemSounds::entriesInFolders(const QStringList &roots)
{
    QList<Entry> entries;
    for (const QString &root : roots) {
        appendPlayableFiles(root, entries);
        // Sound themes keep their files per output profile; stereo is the
        // one every theme has.
        const QStringList themes = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        // Every subfolder counts as a theme, and one without a stereo folder adds nothing.
        for (const QString &theme : themes)
            appendPlayableFiles(root + QLatin1Char('/') + theme + QStringLiteral("/stereo"), entries);
    }
    return entries;
}

QString PLSystemSounds::pathForSoundNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    // The user's files come first, then the bundle, then the system. The first match wins, so a
    // user file shadows a bundled sound of the same name.
    QStringList roots = userSoundFolders();
    roots.append(bundleSoundFolder());
    roots.append(systemSoundFolders());
    // Every folder is listed in full before matching. The comparison is case-sensitive, so "Bell"
    // does not find "bell.oga".
    for (const Entry &entry : entriesInFolders(roots)) {
        if (entry.name == name)
            return entry.path;
    }
    return {};
}

QStringList mw_allSoundsArray()
{
    QStringList roots = PLSystemSounds::userSoundFolders();
    roots.append(PLSystemSounds::systemSoundFolders());
    // The folder order here differs from the lookup order, but sortedNames sorts the names anyway.
    roots.append(PLSystemSounds::bundleSoundFolder());
    return sortedNames(PLSystemSounds::entriesInFolders(roots));
}

QStringList mw_userSoundsArray()
{
    return sortedNames(PLSystemSounds::entriesInFolders(PLSystemSounds::userSoundFolders()));
}

QStringList mw_systemSoundsArray()
{
    QStringList roots = PLSystemSounds::systemSoundFolders();
    roots.append(PLSystemSounds::bundleSoundFolder());
    return sortedNames(PLSystemSounds::entriesInFolders(roots));
}
