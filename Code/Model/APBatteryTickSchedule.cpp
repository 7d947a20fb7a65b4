/*
 * Runs a piece of work on every Nth reading tick of the battery model, N being the interval over
 * the tick length, rounded and at least one. The tick count restarts whenever the work runs,
 * whether from a due tick or a direct fire().
 */
#include "APBatteryTickSchedule.h"

#include "APBattery.h"
#include "PLPowerSources.h"

#include <algorithm>
#include <cmath>

APBatteryTickSchedule::APBatteryTickSchedule(
    APBattery *battery, double interval, std::function<void()> work, QObject *parent)
    : QObject(parent)
    , m_interval(interval)
    , m_ticksPerRun(std::max(1, int(std::lround(interval / PLPowerSources::kTickSeconds))))
    , m_work(std::move(work))
{
    connect(battery, &APBattery::didTick, this, &APBatteryTickSchedule::tick);
}

APBatteryTickSchedule::~APBatteryTickSchedule() = default;

void APBatteryTickSchedule::tick()
{
    if (++m_ticks >= m_ticksPerRun)
        fire();
}

void APBatteryTickSchedule::fire()
{
    // Zeroed before the work runs, so nothing of this object is touched after a work that drops
    // the schedule.
    m_ticks = 0;
    // The work may drop this schedule (a stop from inside a check).
    const std::function<void()> work = m_work;
    if (work)
        work();
}

#include "moc_APBatteryTickSchedule.cpp"
