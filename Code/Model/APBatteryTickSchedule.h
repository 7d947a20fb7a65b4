#pragma once

#include <QObject>
#include <functional>

class APBattery;

// Work repeated every `interval` seconds on the battery model's reading tick
// instead of on a timer of its own: the work uses the reading, and a timer
// of its own would wake the computer a moment after the reading did. The
// interval is a whole number of ticks (at least one); the first run comes
// on the tick that completes the first interval after creation. Dropping
// the schedule stops it. Main thread only.
class APBatteryTickSchedule : public QObject
{
    Q_OBJECT
public:
    APBatteryTickSchedule(
        APBattery *battery, double interval, std::function<void()> work, QObject *parent = nullptr);
    ~APBatteryTickSchedule() override;

    double interval() const { return m_interval; }
    int ticksPerRun() const { return m_ticksPerRun; }
    // What a due tick does: runs the work and starts counting afresh.
    void fire();

private:
    void tick();

    double m_interval = 0;
    int m_ticksPerRun = 1;
    int m_ticks = 0;
    std::function<void()> m_work;
};
