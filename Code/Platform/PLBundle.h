#pragma once

#include <QString>

// Where an installed Ampora keeps its parts, all below one prefix (/usr, a
// DESTDIR, the build tree), so that the tree can move as a whole:
//   bin/ampora                        the command and launcher
//   libexec/ampora/ampora-app         the app
//   libexec/ampora/ampora-helper      the login helper
//   share/ampora/...                  resources
//   share/doc/ampora/UserGuide.html   the user guide
// (the folder names are those the build was configured with).
class PLBundle
{
public:
    static constexpr const char *appIdentifier = "org.ampora.Ampora";
    static constexpr const char *helperIdentifier = "org.ampora.AmporaHelper";

    // The prefix of the tree that holds the program at `programPath`: the
    // folder above bin/ or libexec/ampora/; for any other program (a test)
    // the folder above its own.
    static QString prefix(const QString &programPath);
    // The prefix of the running program.
    static QString runningPrefix();

    // The programs below `prefix`; nothing else spells their places out.
    static QString commandExecutablePath(const QString &prefix);
    static QString appExecutablePath(const QString &prefix);
    // The whole command line (libexec/ampora/ampora-commands), to which
    // bin/ampora hands every form it does not answer itself.
    static QString commandsExecutablePath(const QString &prefix);
    static QString helperExecutablePath(const QString &prefix);
    // The helper of the tree the running program belongs to.
    static QString helperExecutablePath();

    // share/ampora, or $AMPORA_RESOURCES_DIR when that is set (tests).
    static QString resourcesDirectory();
    // Path of the resource "name.type", or a null string when there is none.
    static QString pathForResource(const QString &name, const QString &type);
    // The user guide, or a null string when it is not installed.
    static QString userGuidePath();
};
