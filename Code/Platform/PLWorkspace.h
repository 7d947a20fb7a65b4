#pragma once

#include <QString>

// Opens web pages and files in the user's own applications. Web pages are
// only ever opened over https: an address of any other kind is refused with
// a log line, whatever its source.
class PLWorkspace
{
public:
    // The project's pages, fixed when Ampora is built; empty when the build
    // names none, and the commands that open them are then not offered.
    static QString supportPage();
    static QString webSite();

    // An https address with a host.
    static bool isWebPage(const QString &address);
    // Hands the page to the default browser; false when refused or when no
    // browser took it.
    static bool openWebPage(const QString &address);
    // Opens an existing local file in its default application.
    static bool openFile(const QString &path);
};
