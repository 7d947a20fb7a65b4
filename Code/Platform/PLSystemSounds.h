#pragma once

#include <QString>
#include <QStringList>

// Where notification sounds live: the freedesktop sound-theme folders
// ($XDG_DATA_HOME/sounds, then $XDG_DATA_DIRS/sounds) and the app's own
// Resources/Sounds. A sound's name is its file name without the extension.
class PLSystemSounds
{
public:
    struct Entry
    {
        QString name;
        QString path;
    };

    // The folders searched, in lookup order.
    static QStringList userSoundFolders();
    static QStringList systemSoundFolders();
    static QString bundleSoundFolder();

    // Every playable file of the given sound roots: the files at a root's
    // top level and those in its themes' "stereo" folders.
    static QList<Entry> entriesInFolders(const QStringList &roots);
    // The path of the sound of that name, or a null string. Only names that
    // the folders list are ever turned into a path.
    static QString pathForSoundNamed(const QString &name);
};

// Names of every sound that can be played, sorted by code point, with a
// name present in two folders listed twice.
QStringList mw_allSoundsArray();
// The same for the user's own folder only, and for the system's and the
// app's folders only.
QStringList mw_userSoundsArray();
QStringList mw_systemSoundsArray();
