#pragma once

#include <QDBusConnection>
#include <QString>
#include <atomic>

// The system bus, or a private bus at `address` (tests run their own). A
// private connection gets a name of its own in `connectionName`, which its
// owner closes with QDBusConnection::disconnectFromBus when it goes.
inline QDBusConnection pl_connectSystemBus(
    const QString &address, const char *purpose, QString *connectionName)
{
    if (address.isEmpty())
        return QDBusConnection::systemBus();
    static std::atomic<int> counter {0};
    *connectionName = QStringLiteral("ampora-%1-%2").arg(QLatin1String(purpose)).arg(++counter);
    return QDBusConnection::connectToBus(address, *connectionName);
}
