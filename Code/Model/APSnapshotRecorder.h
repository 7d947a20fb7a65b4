#pragma once

#include "PLProcessActivity.h"

#include <QObject>
#include <memory>

class APBattery;
class APSnapshotStore;
class MWTimer;
class PLSleepWake;

// Writes the power history: while the computer is awake and has a battery,
// one snapshot of the battery model at start, at every wake and every
// snapshotInterval seconds in between. Main thread only.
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
    void start();
    void stop();
    void takeSnapshot();
    void computerWillSleep();
    void computerDidWake();
    void disableAppNap();
    void enableAppNap();

    double snapshotInterval() const { return m_snapshotInterval; }
    // The running timer; null while stopped.
    MWTimer *timer() const { return m_timer.get(); }
    bool holdsProcessActivity() const { return m_processActivity != nullptr; }

private:
    void addSleepWakeNotificationObservers(PLSleepWake *sleepWake);

    APBattery *m_battery = nullptr;
    APSnapshotStore *m_store = nullptr;
    double m_snapshotInterval = 60.0;
    std::shared_ptr<MWTimer> m_timer;
    std::unique_ptr<PLProcessActivity::Token> m_processActivity;
};
