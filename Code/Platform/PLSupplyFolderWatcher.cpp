#include "PLSupplyFolderWatcher.h"

#include <QDir>
#include <QFileInfo>

namespace {
// A supply has a few dozen attributes; a folder far beyond that is not a
// power-supply folder, and inotify watches are a shared, limited resource.
constexpr int maximumWatches = 2048;
} // namespace

PLSupplyFolderWatcher::PLSupplyFolderWatcher(const QString &root, QObject *parent)
    : QObject(parent)
    , m_root(root)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // A supply or an attribute came or went: watch what is there now.
        watchEverything();
        Q_EMIT changed();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // A file replaced by a rename loses its watch; take up the new one.
        if (!m_watcher.files().contains(path) && QFileInfo::exists(path))
            m_watcher.addPath(path);
        Q_EMIT changed();
    });
    watchEverything();
}

QStringList PLSupplyFolderWatcher::watchedPaths() const
{
    return m_watcher.directories() + m_watcher.files();
}

void PLSupplyFolderWatcher::watchEverything()
{
    QStringList wanted {m_root};
    const QDir root(m_root);
    for (const QFileInfo &supply : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        wanted << supply.absoluteFilePath();
        for (const QFileInfo &attribute : QDir(supply.absoluteFilePath()).entryInfoList(QDir::Files))
            wanted << attribute.absoluteFilePath();
        if (wanted.size() > maximumWatches)
            break;
    }
    wanted = wanted.mid(0, maximumWatches);
    const QStringList watched = watchedPaths();
    QStringList added;
    for (const QString &path : wanted)
        if (!watched.contains(path))
            added << path;
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

#include "moc_PLSupplyFolderWatcher.cpp"
