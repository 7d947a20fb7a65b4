/*
 * Drives the shared once-a-second reading of the battery current. `start`, `stop` and `setResting`
 * only set flags; `updateTimer` then creates or drops the timer so that one exists exactly while
 * the sampler is started and not resting. Each tick stores the reading and emits `didSample`.
 */
#include "APPowerUsageSampler.h"

#include "APBattery.h"
#include "MWTimer.h"

APPowerUsageSampler::APPowerUsageSampler(APBattery *battery, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
{ }

APPowerUsageSampler::~APPowerUsageSampler()
{
    // Invalidating the timer here keeps its callback, which captures `this`, from running on a
    // destroyed sampler.
    stop();
}

void APPowerUsageSampler::start()
{
    m_started = true;
    updateTimer();
}

void APPowerUsageSampler::stop()
{
    m_started = false;
    updateTimer();
}

void APPowerUsageSampler::setResting(bool resting)
{
    m_resting = resting;
    updateTimer();
}

void APPowerUsageSampler::updateTimer()
{
    const bool ticking = m_started && !m_resting;
    if (ticking && !m_timer) {
        m_timer = MWTimer::timerWithInterval(interval, true, [this](MWTimer *) { tick(); });
    } else if (!ticking && m_timer) {
        m_timer->invalidate();
        m_timer.reset();
        // A reading from before the rest is no reading of now: whoever
        // shows one before the next tick reads afresh.
        m_hasReading = false;
    }
}

bool APPowerUsageSampler::isRunning() const
{
    return bool(m_timer);
}

double APPowerUsageSampler::amperage()
{
    if (!m_hasReading) {
        // Without a battery, the reading is 0 mA.
        m_amperage = m_battery ? m_battery->powerUsageRealtime() : 0;
        m_hasReading = true;
    }
    return m_amperage;
}

void APPowerUsageSampler::tick()
{
    m_amperage = m_battery ? m_battery->powerUsageRealtime() : 0;
    m_hasReading = true;
    // Only ticks are counted; reads made by `amperage` do not add to the count.
    ++m_ticks;
    Q_EMIT didSample();
}

#include "moc_APPowerUsageSampler.cpp"
