#pragma once

#include <QObject>
#include <memory>

class PLLogindWatcher;

// The computer going to sleep and waking up: systemd-logind's
// PrepareForSleep(true/false) on the system bus. While awake the app holds a
// logind "delay" inhibitor, so that everything connected to willSleep() has
// run (the recorder has stopped) before the machine actually sleeps.
//
// AMPORA_SYSTEM_BUS_ADDRESS, when set, is used instead of the system bus
// (tests run a fake logind on a private bus). Without a bus or a logind the
// app runs on with one log line and no sleep reports.
class PLSleepWake : public QObject
{
    Q_OBJECT
public:
    // The app's watcher, published by the app delegate that owns it; null
    // outside the running app.
    static PLSleepWake *shared();
    // A watcher on the system bus, or on AMPORA_SYSTEM_BUS_ADDRESS when set.
    static std::unique_ptr<PLSleepWake> watchingSystemBus();
    // A watcher on the bus at this address.
    static std::unique_ptr<PLSleepWake> watchingBus(const QString &busAddress);
    ~PLSleepWake() override;

    // Tests and the command line drive these by hand.
    void simulateSleep() { Q_EMIT willSleep(); }
    void simulateWake() { Q_EMIT didWake(); }

    // Whether logind's reports can reach us, and whether we hold its delay lock.
    bool isWatchingLogind() const;
    bool holdsInhibitor() const;

Q_SIGNALS:
    void willSleep();
    void didWake();

protected:
    explicit PLSleepWake(QObject *parent = nullptr);

private:
    void watchLogind(const QString &busAddress);

    std::unique_ptr<PLLogindWatcher> m_logind;
};
