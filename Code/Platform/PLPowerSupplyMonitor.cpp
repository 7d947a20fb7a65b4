/*
 * Turns kernel uevents, folder writes and a periodic timer into three signals for the owner. The
 * periodic timer emits tickRequested directly. Events only record what they ask for
 * (m_recheckPending, m_changedSupplies) and start the single-shot coalesce timer, so a burst
 * reaches reportPending as one report. While paused, events still record but start no timer.
 */
#include "PLPowerSupplyMonitor.h"

#include "PLLogCategories.h"
#include "PLSupplyFolderWatcher.h"

#include <QSocketNotifier>
#include <QTimer>
#include <libudev.h>
#include <utility>

// Owns the udev context and monitor, either of which may be null when setup stopped early. The
// monitor is released before the context it was made from.
struct PLPowerSupplyMonitor::Udev
{
    udev *context = nullptr;
    udev_monitor *monitor = nullptr;

    ~Udev()
    {
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

PLPowerSupplyMonitor::PLPowerSupplyMonitor(bool listenToKernel, QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
    , m_coalesce(new QTimer(this))
{
    m_timer->setInterval(kRereadMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &PLPowerSupplyMonitor::tickRequested);
    // Plugging in sends a burst of events (adapter, then battery): one re-read for all.
    m_coalesce->setSingleShot(true);
    m_coalesce->setInterval(200);
    connect(m_coalesce, &QTimer::timeout, this, &PLPowerSupplyMonitor::reportPending);
    if (listenToKernel)
        this->listenToKernel();
    m_timer->start();
}

PLPowerSupplyMonitor::~PLPowerSupplyMonitor() = default;

void PLPowerSupplyMonitor::pause()
{
    m_timer->stop();
    m_coalesce->stop();
}

void PLPowerSupplyMonitor::resume()
{
    m_timer->start();
}

void PLPowerSupplyMonitor::watchFolder(const QString &root)
{
    if (m_folderWatcher)
        return;
    m_folderWatcher = new PLSupplyFolderWatcher(root, this);
    // A test writes several attributes in a row: one re-read for all.
    connect(m_folderWatcher, &PLSupplyFolderWatcher::changed, this, &PLPowerSupplyMonitor::requestRecheck);
}

void PLPowerSupplyMonitor::listenToKernel()
{
    auto udev = std::make_unique<Udev>();
    udev->context = udev_new();
    if (udev->context)
        udev->monitor = udev_monitor_new_from_netlink(udev->context, "udev");
    // All three steps must succeed. A monitor that exists but cannot filter or receive is released
    // with the Udev when this returns.
    const bool ready = udev->monitor
        && udev_monitor_filter_add_match_subsystem_devtype(udev->monitor, "power_supply", nullptr) >= 0
        && udev_monitor_enable_receiving(udev->monitor) >= 0;
    if (!ready) {
        qCWarning(lcBattery).noquote()
            << QStringLiteral("Cannot listen to power supply events; re-reading every %1 s instead")
                   .arg(kRereadMilliseconds / 1000);
        return;
    }
    // The notifier is made only on success, right before m_udev is kept, so receiveKernelEvents
    // never runs with a null m_udev.
    m_notifier = new QSocketNotifier(udev_monitor_get_fd(udev->monitor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PLPowerSupplyMonitor::receiveKernelEvents);
    m_udev = std::move(udev);
}

void PLPowerSupplyMonitor::requestRecheck()
{
    m_recheckPending = true;
    // While paused, the request stays pending. It is reported only once a later event starts the
    // coalesce timer after resume.
    if (m_timer->isActive() && !m_coalesce->isActive())
        m_coalesce->start();
}

void PLPowerSupplyMonitor::receiveKernelEvents()
{
    // A fuel gauge sends "change" every few seconds: that asks for the
    // values of one supply, not for a new look at the whole folder.
    bool received = false;
    // Drains every queued device, since one activation of the notifier can cover several
    // datagrams.
    while (udev_device *device = udev_monitor_receive_device(m_udev->monitor)) {
        received = true;
        const char *action = udev_device_get_action(device);
        const char *name = udev_device_get_sysname(device);
        // An add, a remove, or an event lacking an action or name asks for a full recheck. Names
        // are kept once, so two change events from BAT0 report it once.
        if (action && name && qstrcmp(action, "change") == 0) {
            const QByteArray supply(name);
            if (!m_changedSupplies.contains(supply))
                m_changedSupplies.append(supply);
        } else {
            m_recheckPending = true;
        }
        udev_device_unref(device);
    }
    if (received && m_timer->isActive() && !m_coalesce->isActive())
        m_coalesce->start();
}

void PLPowerSupplyMonitor::reportPending()
{
    const bool recheck = m_recheckPending;
    // Takes the list and leaves it empty for the next burst. When a recheck is pending too, only
    // recheckRequested is emitted and these names are dropped.
    const QList<QByteArray> changed = std::exchange(m_changedSupplies, {});
    m_recheckPending = false;
    if (recheck)
        Q_EMIT recheckRequested();
    else if (!changed.isEmpty())
        Q_EMIT changeReported(changed);
}

#include "moc_PLPowerSupplyMonitor.cpp"
