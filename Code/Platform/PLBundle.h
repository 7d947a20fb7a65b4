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

    // The programs' places below Contents; nothing else spells them out.
    static constexpr const char *mainExecutableInContents = "MacOS/Ampora";
    static constexpr const char *helperExecutableInContents = "Library/LoginItems/AmporaHelper";

    // The Contents folder of the bundle whose program at `layoutPath` (one
    // of the places above, or a sibling of it) is `programPath`.
    static QString contentsDirectory(const QString &programPath, const char *layoutPath);

    // Contents/Resources, or $AMPORA_RESOURCES_DIR when that is set (tests and
    // programs that are not inside the bundle).
    static QString resourcesDirectory();
    // Path of the resource "name.type", or a null string when there is none.
    static QString pathForResource(const QString &name, const QString &type);
    // The helper of the bundle the running program belongs to.
    static QString helperExecutablePath();
};
