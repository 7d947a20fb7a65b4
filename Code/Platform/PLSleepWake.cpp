#include "PLSleepWake.h"

#include "PLLogindWatcher.h"
#include "PLSharedInstance.h"

PLSleepWake::PLSleepWake(QObject *parent)
    : QObject(parent)
{ }

PLSleepWake::~PLSleepWake() = default;

PLSleepWake *PLSleepWake::shared()
{
    return PLSharedInstance<PLSleepWake>::current();
}

std::unique_ptr<PLSleepWake> PLSleepWake::watchingSystemBus()
{
    return watchingBus(qEnvironmentVariable("AMPORA_SYSTEM_BUS_ADDRESS"));
}

std::unique_ptr<PLSleepWake> PLSleepWake::watchingBus(const QString &busAddress)
{
    std::unique_ptr<PLSleepWake> sleepWake(new PLSleepWake);
    sleepWake->watchLogind(busAddress);
    return sleepWake;
}

void PLSleepWake::watchLogind(const QString &busAddress)
{
    m_logind = std::make_unique<PLLogindWatcher>(busAddress);
    // Direct connections: every willSleep handler has run when the emit
    // returns, and only then does the watcher let go of its lock.
    m_logind->setHandlers([this] { Q_EMIT willSleep(); }, [this] { Q_EMIT didWake(); });
}

bool PLSleepWake::isWatchingLogind() const
{
    return m_logind && m_logind->isWatching();
}

bool PLSleepWake::holdsInhibitor() const
{
    return m_logind && m_logind->holdsInhibitor();
}

#include "moc_PLSleepWake.cpp"
