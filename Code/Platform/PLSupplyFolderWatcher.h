#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// A power-supply folder that is an ordinary folder (a demo or a test points
// AMPORA_POWER_SUPPLY_DIR at one) sends no uevents, but inotify sees every
// write: this watches the folder, each supply's folder and their files.
// The kernel's own sysfs cannot be watched this way.
class PLSupplyFolderWatcher : public QObject
{
    Q_OBJECT
public:
    explicit PLSupplyFolderWatcher(const QString &root, QObject *parent = nullptr);

    QStringList watchedPaths() const;

Q_SIGNALS:
    // Something in the folder was written, added or removed.
    void changed();

private:
    void watchEverything();

    QString m_root;
    QFileSystemWatcher m_watcher;
};
