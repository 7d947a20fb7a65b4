#pragma once

#include <QDBusConnection>
#include <QString>

// AmporaHelper's whole job: at login, start Ampora unless it already runs.
class APLAppDelegate
{
public:
    explicit APLAppDelegate(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Runs once and returns the exit status.
    int applicationDidFinishLaunching(const QString &helperPath);

    // `ampora` of the tree whose helper is at `helperPath` (see PLBundle).
    static QString mainExecutablePath(const QString &helperPath);

private:
    QDBusConnection m_bus;
};
