/*
 * Follows a power-supply folder and keeps the latest mapped reading, re-reading every kTickSeconds
 * and soon after each change notice. On the real sysfs folder the notices are kernel uevents from
 * a netlink socket; elsewhere a folder watcher supplies them. Notices pass through a 200 ms
 * single-shot timer so a burst costs one re-read. Each re-read maps the scan with the follower's
 * own estimator and conversion voltages, carried from read to read, emits powerSourcesChanged only
 * when the minute-rounded reading differs, and ticked every time.
 */
#include "PLPowerSourcesFollower.h"

#include "PLPowerSourceMapper.h"
#include "PLSupplyFolderWatcher.h"

#include "PLLogCategories.h"

#include <QDir>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString kSysfsRoot = QStringLiteral("/sys/class/power_supply");
}

PLPowerSourcesFollower::PLPowerSourcesFollower(
    const QString &root, PLConversionVoltages voltages, QObject *parent)
    : PLPowerSources(parent)
    , m_scanner(root)
    , m_voltages(std::move(voltages))
    , m_timer(new QTimer(this))
    , m_coalesce(new QTimer(this))
{
    // The first reading is taken here without a signal, so lastReading holds a value before any
    // change report.
    const QList<PLPowerSupplyDevice> devices = m_scanner.scan();
    m_supplyCount = devices.size();
    m_lastReading = PLPowerSourceMapper::reading(devices, &m_estimator, &m_voltages);

    m_timer->setInterval(kTickSeconds * 1000);
    connect(m_timer, &QTimer::timeout, this, &PLPowerSourcesFollower::recheck);
    m_timer->start();
    // A test or a demo rewrites several files at once: one look for all.
    m_coalesce->setSingleShot(true);
    // recheckSoon never restarts a running timer, so the look comes 200 ms after the first event
    // of a burst, not the last.
    m_coalesce->setInterval(200);
    connect(m_coalesce, &QTimer::timeout, this, &PLPowerSourcesFollower::recheck);
    // Canonical paths match the kernel folder even when reached through a symlink or written with
    // a trailing slash.
    if (QDir(root).canonicalPath() == QDir(kSysfsRoot).canonicalPath()) {
        listenToKernel();
    } else {
        m_folderWatcher = new PLSupplyFolderWatcher(root, this);
        connect(m_folderWatcher, &PLSupplyFolderWatcher::changed, this, &PLPowerSourcesFollower::recheckSoon);
    }
}

PLPowerSourcesFollower::~PLPowerSourcesFollower()
{
    if (m_kernelSocket >= 0)
        ::close(m_kernelSocket);
}

void PLPowerSourcesFollower::recheckSoon()
{
    if (!m_coalesce->isActive())
        m_coalesce->start();
}

void PLPowerSourcesFollower::listenToKernel()
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    sockaddr_nl address = {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = 1; // the kernel's own uevents
    // On failure the periodic timer is the only trigger left.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        qCInfo(lcSystem).noquote() << QStringLiteral(
            "Cannot listen to the kernel's power supply events; looking every %1 s instead")
                                          .arg(kTickSeconds);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_kernelSocket = fd;
    m_kernelNotifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(
        m_kernelNotifier, &QSocketNotifier::activated, this, &PLPowerSourcesFollower::receiveKernelEvents);
}

void PLPowerSourcesFollower::receiveKernelEvents()
{
    // An event is only a reason to look again, never a value to trust, so
    // its sender needs no checking: the re-read decides what changed.
    char buffer[8192];
    bool relevant = false;
    // The nonblocking socket is drained until recv gives 0 or -1, so one activation handles every
    // queued message.
    for (;;) {
        const ssize_t length = ::recv(m_kernelSocket, buffer, sizeof buffer, 0);
        if (length <= 0)
            break;
        relevant = relevant || isPowerSupplyEvent(buffer, size_t(length));
    }
    if (relevant)
        recheckSoon();
}

// Fields are NUL-separated; strnlen stops at the buffer's end, so a last field without NUL is
// still bounded, and only a whole field matching exactly counts.
bool PLPowerSourcesFollower::isPowerSupplyEvent(const char *message, size_t size)
{
    static constexpr char kPowerSupply[] = "SUBSYSTEM=power_supply";
    for (size_t at = 0; at < size;) {
        const char *field = message + at;
        const size_t fieldLength = ::strnlen(field, size - at);
        if (fieldLength == sizeof kPowerSupply - 1 && std::memcmp(field, kPowerSupply, fieldLength) == 0)
            return true;
        at += fieldLength + 1;
    }
    return false;
}

void PLPowerSourcesFollower::recheck()
{
    const QList<PLPowerSupplyDevice> devices = m_scanner.scan();
    m_supplyCount = devices.size();
    const PLPowerSourceReading reading = PLPowerSourceMapper::reading(devices, &m_estimator, &m_voltages);
    // Compared on minute-floored estimates (1790 s and 1750 s both give 29), while m_lastReading
    // keeps the unrounded one.
    const bool changed = comparable(reading) != comparable(m_lastReading);
    m_lastReading = reading;
    if (changed)
        Q_EMIT powerSourcesChanged();
    Q_EMIT ticked();
}

// Only non-negative estimates are floored, so the Unknown and Unlimited markers are compared as
// they are.
PLPowerSourceReading PLPowerSourcesFollower::comparable(PLPowerSourceReading reading)
{
    // The estimate drifts by seconds with every reading; whole minutes is
    // what anyone sees.
    if (reading.timeRemainingEstimate >= 0)
        reading.timeRemainingEstimate = std::floor(reading.timeRemainingEstimate / 60.0);
    return reading;
}

#include "moc_PLPowerSourcesFollower.cpp"
