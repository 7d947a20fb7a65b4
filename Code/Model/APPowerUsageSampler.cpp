#include "APPowerUsageSampler.h"

#include "APBattery.h"
#include "MWTimer.h"

APPowerUsageSampler::APPowerUsageSampler(APBattery *battery, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
{ }

APPowerUsageSampler::~APPowerUsageSampler()
{
    stop();
}

void APPowerUsageSampler::start()
{
    if (m_timer)
        return;
    m_timer = MWTimer::timerWithInterval(interval, true, [this](MWTimer *) { tick(); });
}

void APPowerUsageSampler::stop()
{
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer.reset();
}

bool APPowerUsageSampler::isRunning() const
{
    return bool(m_timer);
}

double APPowerUsageSampler::amperage()
{
    if (!m_hasReading) {
        m_amperage = m_battery ? m_battery->powerUsageRealtime() : 0;
        m_hasReading = true;
    }
    return m_amperage;
}

void APPowerUsageSampler::tick()
{
    m_amperage = m_battery ? m_battery->powerUsageRealtime() : 0;
    m_hasReading = true;
    ++m_ticks;
    Q_EMIT didSample();
}
