/*
 * Exports an adaptor for org.freedesktop.portal.Settings on a named connection to a private bus,
 * at the desktop portal's object path and service name. The adaptor holds the scheme and the
 * ReadOne switch. FakeSettingsPortal writes both directly and emits SettingChanged through the
 * adaptor. Only org.freedesktop.appearance color-scheme has a value; every other key reads as an
 * empty string.
 */
#include "FakeSettingsPortal.h"

#include "PrivateBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

class FakeSettingsPortalAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    FakeSettingsPortalAdaptor(QObject *parent, const QString &connectionName)
        : QDBusAbstractAdaptor(parent)
        , m_connectionName(connectionName)
    { }

    uint scheme = 0;
    bool knowsReadOne = true;

public Q_SLOTS:
    // Qt D-Bus fills in the trailing QDBusMessage, and it is not part of the method's signature.
    // When ReadOne is switched off, the delayed-reply flag stops Qt from sending the returned
    // value, and an UnknownMethod error goes out on the same connection instead.
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        if (!knowsReadOne) {
            message.setDelayedReply(true);
            QDBusConnection(m_connectionName)
                .send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("No ReadOne here")));
            return {};
        }
        return value(nameSpace, key);
    }
    // Older portals wrap the value in a second variant.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        return QDBusVariant(QVariant::fromValue(value(nameSpace, key)));
    }

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant value(const QString &nameSpace, const QString &key) const
    {
        // Both the namespace and the key must match. The scheme is sent as a uint inside the
        // variant.
        if (nameSpace == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(scheme);
        return QDBusVariant(QString());
    }

    QString m_connectionName;
};

FakeSettingsPortal::FakeSettingsPortal(const PrivateBus &bus, uint scheme)
    : m_connection(bus.connect(QStringLiteral("portal")))
    , m_adaptor(new FakeSettingsPortalAdaptor(this, m_connection.name()))
{
    m_adaptor->scheme = scheme;
    // ExportAdaptors publishes the adaptor child made above, so its slots and signal appear under
    // this path.
    m_connection.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAdaptors);
    m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    // Unregisters the path before the connection member is destroyed.
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
}

uint FakeSettingsPortal::scheme() const
{
    return m_adaptor->scheme;
}

void FakeSettingsPortal::setScheme(uint scheme)
{
    m_adaptor->scheme = scheme;
    announce(QStringLiteral("org.freedesktop.appearance"), scheme);
}

void FakeSettingsPortal::announce(const QString &nameSpace, uint scheme)
{
    // Only emits the signal; the stored scheme is untouched, so a later Read or ReadOne still
    // answers the kept value.
    Q_EMIT m_adaptor->SettingChanged(nameSpace, QStringLiteral("color-scheme"), QDBusVariant(scheme));
}

void FakeSettingsPortal::setKnowsReadOne(bool knows)
{
    m_adaptor->knowsReadOne = knows;
}

#include "FakeSettingsPortal.moc"
