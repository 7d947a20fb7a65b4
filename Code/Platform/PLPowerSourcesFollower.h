#pragma once

#include "PLPowerSources.h"
#include "PLPowerSupplyScanner.h"
#include "PLTimeRemainingEstimator.h"

class PLSupplyFolderWatcher;
class QTimer;

// The power supply followed without a bus or udev, for a command that keeps
// running beside a status bar: the app's 15-second re-read, plus inotify on a
// folder that stands in for sysfs (the kernel's own sysfs cannot be watched
// that way; its plug events reach the app through udev, which a command line
// must not load). Reports a change only when a re-read found one.
class PLPowerSourcesFollower : public PLPowerSources
{
    Q_OBJECT
public:
    explicit PLPowerSourcesFollower(const QString &root, QObject *parent = nullptr);
    ~PLPowerSourcesFollower() override;

    PLPowerSourceReading read() override { return m_lastReading; }
    PLPowerSourceReading lastReading() override { return m_lastReading; }

    // How many supplies (adapters included) the last look found.
    qsizetype supplyCount() const { return m_supplyCount; }
    bool isWatchingFolder() const { return m_folderWatcher != nullptr; }

    // Looks again; emits powerSourcesChanged when something shown differs.
    void recheck();

private:
    static PLPowerSourceReading comparable(PLPowerSourceReading reading);

    PLPowerSupplyScanner m_scanner;
    PLTimeRemainingEstimator m_estimator;
    PLPowerSourceReading m_lastReading;
    qsizetype m_supplyCount = 0;
    QTimer *m_timer = nullptr;
    QTimer *m_coalesce = nullptr;
    PLSupplyFolderWatcher *m_folderWatcher = nullptr;
};
