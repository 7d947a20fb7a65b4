#pragma once

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <functional>
#include <memory>

// logind's Manager object, just the parts the sleep watcher uses. Declaring
// the signal here lets QtDBus deliver it to a typed connection.
class PLLogindManagerInterface : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    explicit PLLogindManagerInterface(const QDBusConnection &bus, QObject *parent = nullptr);

Q_SIGNALS:
    void PrepareForSleep(bool start);
};

// Follows PrepareForSleep and keeps a "delay" sleep inhibitor while awake.
class PLLogindWatcher : public QObject
{
    Q_OBJECT
public:
    // An empty address means the system bus.
    explicit PLLogindWatcher(const QString &busAddress, QObject *parent = nullptr);
    ~PLLogindWatcher() override;

    // willSleep runs before the lock is released; didWake after a new one is asked for.
    void setHandlers(std::function<void()> willSleep, std::function<void()> didWake);

    bool isWatching() const { return m_interface != nullptr; }
    bool holdsInhibitor() const { return m_inhibitor.isValid(); }

private:
    void prepareForSleep(bool start);
    void logindOwnerChanged(const QString &newOwner);
    void takeInhibitor();

    QString m_connectionName; // before m_bus: connecting names the connection
    QDBusConnection m_bus;
    std::unique_ptr<PLLogindManagerInterface> m_interface;
    QDBusUnixFileDescriptor m_inhibitor;
    // Only the answer to the latest Inhibit call counts, and none while asleep.
    quint64 m_inhibitRequest = 0;
    bool m_asleep = false;
    std::function<void()> m_willSleep;
    std::function<void()> m_didWake;
    bool m_reportedMissingLogind = false;
};
