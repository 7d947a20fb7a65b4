#pragma once

#include <QString>

// The command-line program (bin/ampora) hands what it does not do itself to
// the programs of the same tree: the start of the app to the app's own
// executable (libexec/ampora/ampora-app), the commands that need more than
// Qt Core to the whole command line (libexec/ampora/ampora-commands).
class PLAppHandOver
{
public:
    // The app executable of the running program's tree, found through
    // /proc/self/exe so that a symlink to the command leads to the tree.
    static QString appExecutablePath();
    // The whole command line of the running program's tree, found the same way.
    static QString commandsExecutablePath();

    // Replace this process with the app or the whole command line, keeping
    // the arguments (argv[0] included) and the environment. Return only on
    // failure, with the reason.
    static QString replaceWithApp(char *argv[]);
    static QString replaceWithCommands(char *argv[]);
};
