#include "PLPowerSourcesFollower.h"

#include "PLPowerSourceMapper.h"
#include "PLSupplyFolderWatcher.h"

#include <QDir>
#include <QTimer>
#include <cmath>

namespace {
const QString kSysfsRoot = QStringLiteral("/sys/class/power_supply");
}

PLPowerSourcesFollower::PLPowerSourcesFollower(const QString &root, QObject *parent)
    : PLPowerSources(parent)
    , m_scanner(root)
    , m_timer(new QTimer(this))
    , m_coalesce(new QTimer(this))
{
    const QList<PLPowerSupplyDevice> devices = m_scanner.scan();
    m_supplyCount = devices.size();
    m_lastReading = PLPowerSourceMapper::reading(devices, &m_estimator);

    m_timer->setInterval(kTickSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &PLPowerSourcesFollower::recheck);
    m_timer->start();
    // A test or a demo rewrites several files at once: one look for all.
    m_coalesce->setSingleShot(true);
    m_coalesce->setInterval(200);
    connect(m_coalesce, &QTimer::timeout, this, &PLPowerSourcesFollower::recheck);
    if (QDir(root).canonicalPath() != kSysfsRoot
        && QDir(root).canonicalPath() != QDir(kSysfsRoot).canonicalPath()) {
        m_folderWatcher = new PLSupplyFolderWatcher(root, this);
        connect(m_folderWatcher, &PLSupplyFolderWatcher::changed, this, [this] {
            if (!m_coalesce->isActive())
                m_coalesce->start();
        });
    }
}

PLPowerSourcesFollower::~PLPowerSourcesFollower() = default;

void PLPowerSourcesFollower::recheck()
{
    const QList<PLPowerSupplyDevice> devices = m_scanner.scan();
    m_supplyCount = devices.size();
    const PLPowerSourceReading reading = PLPowerSourceMapper::reading(devices, &m_estimator);
    const bool changed = comparable(reading) != comparable(m_lastReading);
    m_lastReading = reading;
    if (changed)
        Q_EMIT powerSourcesChanged();
    Q_EMIT ticked();
}

PLPowerSourceReading PLPowerSourcesFollower::comparable(PLPowerSourceReading reading)
{
    // The estimate drifts by seconds with every reading; whole minutes is
    // what anyone sees.
    if (reading.timeRemainingEstimate >= 0)
        reading.timeRemainingEstimate = std::floor(reading.timeRemainingEstimate / 60.0);
    return reading;
}

#include "moc_PLPowerSourcesFollower.cpp"
