#pragma once

#include "PLConversionVoltages.h"
#include "PLPowerSources.h"
#include "PLPowerSupplyScanner.h"
#include "PLTimeRemainingEstimator.h"

class PLSupplyFolderWatcher;
class QSocketNotifier;
class QTimer;

// The power supply followed without a bus or libudev, for a command that
// keeps running beside a status bar: the app's 15-second re-read, plus the
// kernel's own uevents read straight from netlink for the real sysfs (what
// libudev would hand on, without loading it), or inotify on a folder that
// stands in for sysfs. Reports a change only when a re-read found one.
class PLPowerSourcesFollower : public PLPowerSources
{
    Q_OBJECT
public:
    // `voltages` turns the energy figures into charge (see PLConversionVoltages).
    explicit PLPowerSourcesFollower(
        const QString &root, PLConversionVoltages voltages = {}, QObject *parent = nullptr);
    ~PLPowerSourcesFollower() override;

    PLPowerSourceReading read() override { return m_lastReading; }
    PLPowerSourceReading lastReading() override { return m_lastReading; }

    // How many supplies (adapters included) the last look found.
    qsizetype supplyCount() const { return m_supplyCount; }
    bool isWatchingFolder() const { return m_folderWatcher != nullptr; }
    bool isListeningToKernel() const { return m_kernelSocket >= 0; }

    // Looks again; emits powerSourcesChanged when something shown differs.
    void recheck();

    // A uevent datagram (the kernel's "action@devpath" and NUL-separated
    // KEY=value fields) that concerns a power supply.
    static bool isPowerSupplyEvent(const char *message, size_t size);

private:
    static PLPowerSourceReading comparable(PLPowerSourceReading reading);
    void listenToKernel();
    void receiveKernelEvents();
    void recheckSoon();

    PLPowerSupplyScanner m_scanner;
    PLTimeRemainingEstimator m_estimator;
    PLConversionVoltages m_voltages;
    PLPowerSourceReading m_lastReading;
    qsizetype m_supplyCount = 0;
    QTimer *m_timer = nullptr;
    QTimer *m_coalesce = nullptr;
    PLSupplyFolderWatcher *m_folderWatcher = nullptr;
    int m_kernelSocket = -1;
    QSocketNotifier *m_kernelNotifier = nullptr;
};
