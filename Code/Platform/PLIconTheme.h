#pragma once

#include <QString>

// Icons that the desktop's notification service can find by name: those of
// the freedesktop icon themes installed in the data folders.
class PLIconTheme
{
public:
    // Whether any installed theme has an icon of that name. Looked up once
    // per name and remembered for the run.
    static bool hasIcon(const QString &name);
};
