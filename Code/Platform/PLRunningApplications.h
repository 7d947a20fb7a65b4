#pragma once

#include <QDBusConnection>
#include <QString>

// The user's running applications, as far as another program can tell:
// each Ampora program owns the session-bus name of its identifier while it
// runs.
class PLRunningApplications
{
public:
    // Exact, case-sensitive match of the identifier.
    static bool isRunning(
        const QString &identifier, const QDBusConnection &bus = QDBusConnection::sessionBus());
    // Starts the program detached from this one; false when it could not be
    // started.
    static bool launch(const QString &executablePath);
};
