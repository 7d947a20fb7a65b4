#pragma once

#include <QString>

// The command-line program (bin/ampora) hands the start of the app to the
// app's own executable (libexec/ampora/ampora-app) of the same tree.
class PLAppHandOver
{
public:
    // The app executable of the running program's tree, found through
    // /proc/self/exe so that a symlink to the command leads to the tree.
    static QString appExecutablePath();

    // Replaces this process with the app, keeping the arguments (argv[0]
    // included) and the environment. Returns only on failure, with the reason.
    static QString replaceWithApp(char *argv[]);
};
