#pragma once

#include <QString>

// The bundle's command-line program hands the start of the app to the app's
// own executable, Contents/MacOS/AmporaApp beside it.
class PLAppHandOver
{
public:
    // The app executable beside the running program, found through
    // /proc/self/exe so that a symlink on the PATH leads into the bundle.
    static QString appExecutablePath();

    // Replaces this process with the app, keeping the arguments (argv[0]
    // included) and the environment. Returns only on failure, with the reason.
    static QString replaceWithApp(char *argv[]);
};
