#pragma once

#include <QString>

class TestEnvironment
{
public:
    // Points HOME and the XDG folders at a fresh temporary folder that lives
    // as long as the test program, so no test reads or writes the user's own
    // settings or history.
    static void installPrivateHome();
    static QString home();
    static QString configHome();
    static QString dataHome();

    // A new empty folder inside the private home.
    static QString makeFolder(const QString &prefix);
    static bool writeFile(const QString &path, const QByteArray &contents);
    static QByteArray readFile(const QString &path);
};
