#pragma once

#include "PLPowerSources.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

class PLSupplyFolderWatcher;
class QSocketNotifier;
class QTimer;

// Tells when the power supply may have changed: the kernel's uevents for
// the power_supply subsystem (udev netlink) and a periodic re-read for
// batteries that send none. The owner re-reads and decides whether anything
// changed. Lives on the thread that made it.
class PLPowerSupplyMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRereadMilliseconds = PLPowerSources::kTickSeconds * 1000;

    explicit PLPowerSupplyMonitor(bool listenToKernel, QObject *parent = nullptr);
    ~PLPowerSupplyMonitor() override;

    // Follows the writes to an ordinary folder standing in for sysfs, as the
    // kernel's uevents are followed.
    void watchFolder(const QString &root);

    // No re-reads while the computer sleeps.
    void pause();
    void resume();

    QTimer *rereadTimer() const { return m_timer; }
    bool isListeningToKernel() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Something came or went (a kernel event, a write to the folder).
    void recheckRequested();
    // Only "change" events came, from these supplies (folder names): their
    // values moved, nothing came or went.
    void changeReported(const QList<QByteArray> &supplies);
    // The periodic look at the values that move.
    void tickRequested();

private:
    void listenToKernel();
    void receiveKernelEvents();
    void requestRecheck();
    void reportPending();

    struct Udev;
    std::unique_ptr<Udev> m_udev;
    QTimer *m_timer = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_coalesce = nullptr;
    PLSupplyFolderWatcher *m_folderWatcher = nullptr;
    // What the events of one burst asked for.
    bool m_recheckPending = false;
    QList<QByteArray> m_changedSupplies;
};
