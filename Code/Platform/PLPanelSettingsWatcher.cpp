/*
 * Watches a fixed list of files and the folders that hold them, keeping the bytes last read from
 * each file in the order of the list (at most 256 KiB each, empty when unreadable). Every folder
 * or file event rereads all the files, and changed() is emitted only when that list of contents
 * differs from the stored one, so writes to other files in the same folder stay silent.
 */
#include "PLPanelSettingsWatcher.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Far above any settings file; a guard against reading a huge one.
constexpr qint64 kMaxSettingsSize = 256 * 1024;
} // namespace

PLPanelSettingsWatcher::PLPanelSettingsWatcher(const QStringList &files, QObject *parent)
    : QObject(parent)
    , m_files(files)
{
    QStringList folders;
    for (const QString &file : m_files) {
        const QString folder = QFileInfo(file).absolutePath();
        // A folder shared by several files is watched once, and a folder that does not exist is
        // never watched.
        if (!folders.contains(folder) && QFileInfo(folder).isDir())
            folders << folder;
    }
    if (!folders.isEmpty())
        m_watcher.addPaths(folders);
    // The baseline is read before the signals are connected, so the first event compares against
    // the state at construction.
    m_contents = readAll();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PLPanelSettingsWatcher::recheck);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PLPanelSettingsWatcher::recheck);
    // Only files that exist now are watched directly; recheck adds the rest once a folder event
    // shows them.
    for (const QString &file : m_files)
        if (QFileInfo::exists(file))
            m_watcher.addPath(file);
}

PLPanelSettingsWatcher::~PLPanelSettingsWatcher() = default;

QList<QByteArray> PLPanelSettingsWatcher::readAll() const
{
    QList<QByteArray> contents;
    for (const QString &path : m_files) {
        QFile file(path);
        // A missing file reads as empty, so creating an empty file is no change, but deleting one
        // with content is.
        contents << (file.open(QIODevice::ReadOnly) ? file.read(kMaxSettingsSize) : QByteArray());
    }
    return contents;
}

void PLPanelSettingsWatcher::recheck()
{
    // A file replaced by a rename is a new file: watch it again.
    for (const QString &file : m_files)
        if (QFileInfo::exists(file) && !m_watcher.files().contains(file))
            m_watcher.addPath(file);
    const QList<QByteArray> now = readAll();
    if (now == m_contents)
        return;
    m_contents = now;
    Q_EMIT changed();
}

#include "moc_PLPanelSettingsWatcher.cpp"
