#pragma once

#include <QString>

// Where the relocatable bundle keeps its parts:
//   Ampora.app/Contents/MacOS/Ampora
//   Ampora.app/Contents/Library/LoginItems/AmporaHelper
//   Ampora.app/Contents/Resources/...
class PLBundle
{
public:
    static constexpr const char *appIdentifier = "org.ampora.Ampora";
    static constexpr const char *helperIdentifier = "org.ampora.AmporaHelper";

    // Contents/Resources, or $AMPORA_RESOURCES_DIR when that is set (tests and
    // programs that are not inside the bundle).
    static QString resourcesDirectory();
    // Path of the resource "name.type", or a null string when there is none.
    static QString pathForResource(const QString &name, const QString &type);
    static QString helperExecutablePath();
    static QString mainExecutablePath();
};
