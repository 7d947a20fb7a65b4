#include "PLLogindWatcher.h"

#include "PLLogCategories.h"
#include "PLSystemBus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace {
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const char *const kInterface = "org.freedesktop.login1.Manager";
} // namespace

PLLogindManagerInterface::PLLogindManagerInterface(const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(kService, kPath, kInterface, bus, parent)
{ }

PLLogindWatcher::PLLogindWatcher(const QString &busAddress, QObject *parent)
    : QObject(parent)
    , m_bus(pl_connectSystemBus(busAddress, "sleep-wake", &m_connectionName))
{
    if (!m_bus.isConnected()) {
        qCWarning(lcSystem).noquote() << QStringLiteral("No system bus (%1): sleep and wake are not reported")
                                             .arg(m_bus.lastError().message());
        return;
    }
    m_interface = std::make_unique<PLLogindManagerInterface>(m_bus);
    connect(m_interface.get(), &PLLogindManagerInterface::PrepareForSleep, this,
        &PLLogindWatcher::prepareForSleep);
    auto *owner = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) { logindOwnerChanged(newOwner); });
    takeInhibitor();
}

PLLogindWatcher::~PLLogindWatcher()
{
    m_interface.reset();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void PLLogindWatcher::setHandlers(std::function<void()> willSleep, std::function<void()> didWake)
{
    m_willSleep = std::move(willSleep);
    m_didWake = std::move(didWake);
}

void PLLogindWatcher::prepareForSleep(bool start)
{
    if (start) {
        m_asleep = true;
        if (m_willSleep)
            m_willSleep();
        // Closing our end of the lock tells logind we are ready.
        m_inhibitor = QDBusUnixFileDescriptor();
    } else {
        m_asleep = false;
        takeInhibitor();
        if (m_didWake)
            m_didWake();
    }
}

// A restarted logind knows nothing of the lock taken from the one before, and
// a logind that went away during a sleep never reports the wake: a new one
// running means the machine is awake.
void PLLogindWatcher::logindOwnerChanged(const QString &newOwner)
{
    m_inhibitor = QDBusUnixFileDescriptor();
    ++m_inhibitRequest;
    if (newOwner.isEmpty())
        return;
    if (m_asleep) {
        prepareForSleep(false);
        return;
    }
    takeInhibitor();
}

// Asked for asynchronously: the main thread never waits for logind.
void PLLogindWatcher::takeInhibitor()
{
    if (!m_interface || m_inhibitor.isValid())
        return;
    const QDBusPendingCall call
        = m_interface->asyncCall(QStringLiteral("Inhibit"), QStringLiteral("sleep"), QStringLiteral("Ampora"),
            QStringLiteral("Stop recording the power history before sleep"), QStringLiteral("delay"));
    const quint64 request = ++m_inhibitRequest;
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, request](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
            if (reply.isError()) {
                if (!m_reportedMissingLogind) {
                    m_reportedMissingLogind = true;
                    qCWarning(lcSystem).noquote()
                        << QStringLiteral("logind is not available (%1): sleep and wake are not reported")
                               .arg(reply.error().message());
                }
                return;
            }
            // A lock granted after sleep began, or by a logind since replaced,
            // is let go at once (it closes with the reply).
            if (request != m_inhibitRequest || m_asleep)
                return;
            m_inhibitor = reply.value();
        });
}

#include "moc_PLLogindWatcher.cpp"
