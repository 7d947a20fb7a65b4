#include "PLSingleInstance.h"

#include "PLSingleInstanceAdaptor.h"
#include "PLSystemLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

PLSingleInstance::PLSingleInstance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{ }

PLSingleInstance::~PLSingleInstance()
{
    if (m_owns) {
        m_bus.unregisterObject(QLatin1String(objectPath));
        m_bus.unregisterService(QLatin1String(serviceName));
    }
}

bool PLSingleInstance::claim()
{
    if (m_owns)
        return true;
    if (!m_bus.isConnected() || !m_bus.interface()) {
        mw_log(QStringLiteral("DEBUG: No session bus; cannot tell whether Ampora already runs"));
        return true;
    }
    // The object answers before the name is ours, so a second start that
    // sees the name taken can always reach it.
    if (!findChild<PLSingleInstanceAdaptor *>())
        new PLSingleInstanceAdaptor(this);
    m_bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportAdaptors);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = m_bus.interface()->registerService(QLatin1String(serviceName),
            QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_owns = true;
        return true;
    }
    m_bus.unregisterObject(QLatin1String(objectPath));
    if (!reply.isValid()) {
        mw_log(QStringLiteral("DEBUG: Could not ask the session bus for %1: %2")
                   .arg(QLatin1String(serviceName), reply.error().message()));
        return true;
    }
    // Another instance holds the name: hand over to it.
    QDBusMessage activate = QDBusMessage::createMethodCall(QLatin1String(serviceName),
        QLatin1String(objectPath), QLatin1String(serviceName), QStringLiteral("Activate"));
    activate.setAutoStartService(false);
    m_bus.send(activate);
    return false;
}
