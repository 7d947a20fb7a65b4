#pragma once

#include "PLProcessActivity.h"

#include <QObject>
#include <memory>

class APBattery;
class APBatteryTickSchedule;
class APSnapshotStore;
class PLSleepWake;

// Writes the power history: while the computer is awake and has a battery,
// one snapshot of the battery model at start, at every wake and every
// snapshotInterval seconds in between, on the model's reading tick (the
// snapshot copies that reading; a timer of its own would wake the computer
// once more). Once started, it follows the battery: recording begins when
// the first battery appears, whenever that is, and ends when the last one
// goes. Main thread only.
class APSnapshotRecorder : public QObject
{
    Q_OBJECT
public:
    // The app's recorder, published by the app delegate that owns it; null
    // outside the running app.
    static APSnapshotRecorder *sharedInstance();

    APSnapshotRecorder(
        APBattery *battery, APSnapshotStore *store, PLSleepWake *sleepWake, QObject *parent = nullptr);
    ~APSnapshotRecorder() override;

    // Stops first, so a second start leaves one timer and one activity.
    // Without a battery it records nothing yet, and waits for one.
    void start();
    void stop();
    void takeSnapshot();
    void computerWillSleep();
    void computerDidWake();
    void disableAppNap();
    void enableAppNap();

    double snapshotInterval() const { return m_snapshotInterval; }
    // The running schedule; null while stopped.
    APBatteryTickSchedule *timer() const { return m_timer.get(); }
    bool holdsProcessActivity() const { return m_processActivity != nullptr; }

    // Started (and awake), whether or not a battery is there to record.
    bool isWanted() const { return m_wanted; }

private:
    void addSleepWakeNotificationObservers(PLSleepWake *sleepWake);
    // Starts when a battery has come, stops when the last one has gone.
    void followBattery();

    APBattery *m_battery = nullptr;
    APSnapshotStore *m_store = nullptr;
    double m_snapshotInterval = 60.0;
    std::unique_ptr<APBatteryTickSchedule> m_timer;
    std::unique_ptr<PLProcessActivity::Token> m_processActivity;
    bool m_wanted = false;
};
