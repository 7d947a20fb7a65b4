#pragma once

#include <QObject>

// The computer going to sleep and waking up. On Linux this is logind's
// PrepareForSleep(true/false) on the system bus.
class PLSleepWake : public QObject
{
    Q_OBJECT
public:
    static PLSleepWake *shared();

    // Tests and the command line drive these by hand.
    void simulateSleep() { Q_EMIT willSleep(); }
    void simulateWake() { Q_EMIT didWake(); }

Q_SIGNALS:
    void willSleep();
    void didWake();

protected:
    explicit PLSleepWake(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
};
