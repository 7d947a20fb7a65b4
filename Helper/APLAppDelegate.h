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

    // The helper sits at Contents/Library/LoginItems/AmporaHelper; Ampora
    // at Contents/MacOS/Ampora of the same bundle.
    static QString mainExecutablePath(const QString &helperPath);

private:
    QDBusConnection m_bus;
};
