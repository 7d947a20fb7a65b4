#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QStringList>

// Follows the settings files that say how a panel looks (Plasma's style in
// plasmarc, the colour scheme in kdeglobals). Desktops write them anew and
// rename them into place, so the folder is watched too; changed() comes
// only when a file's content changed, not for every file written beside.
class PLPanelSettingsWatcher : public QObject
{
    Q_OBJECT

public:
    explicit PLPanelSettingsWatcher(const QStringList &files, QObject *parent = nullptr);
    ~PLPanelSettingsWatcher() override;

Q_SIGNALS:
    void changed();

private:
    void recheck();
    QList<QByteArray> readAll() const;

    QStringList m_files;
    QList<QByteArray> m_contents;
    QFileSystemWatcher m_watcher;
};
