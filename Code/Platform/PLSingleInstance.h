#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

// One Ampora per session: the first instance owns the bus name
// org.ampora.Ampora; a later one finds it taken, asks the first to come
// forward and leaves. Without a session bus to ask, the first instance
// holds a lock on "Ampora.lock" in $XDG_RUNTIME_DIR (else in the folder of
// the history), and a later one that finds it held leaves.
class PLSingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *serviceName = "org.ampora.Ampora";
    static constexpr const char *objectPath = "/org/ampora/Ampora";

    explicit PLSingleInstance(const QDBusConnection &bus, QObject *parent = nullptr);
    // `lockFolder` stands in for the default folder of the lock file (tests).
    PLSingleInstance(const QDBusConnection &bus, const QString &lockFolder, QObject *parent = nullptr);
    ~PLSingleInstance() override;

    // True when this process is the one instance. False when another
    // instance runs; over the bus it has been asked to come forward.
    bool claim();

    static QString defaultLockFolder();

    // Says sessionBusLost when the bus is gone (for a bus that died before
    // the watch on its "Disconnected" signal was in place).
    void checkBus();

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void activationRequested();
    // The session bus this instance holds its name on went away: the
    // session is over (or broken); nothing of ours is reachable any more.
    void sessionBusLost();

private Q_SLOTS:
    // The bus library's own "Disconnected" signal (QtDBus connects D-Bus
    // signals by slot name only).
    void busDisconnected();

private:
    bool claimLockFile();

    QDBusConnection m_bus;
    QString m_lockFolder;
    bool m_owns = false;
    bool m_lost = false;
    int m_lockFd = -1;
};
