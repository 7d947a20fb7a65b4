#pragma once

#include <QDBusAbstractInterface>
#include <QStringList>
#include <QVariantMap>

// timedated's property changes. Declaring the signal here lets QtDBus
// deliver it to a typed connection; nothing is ever called, so watching
// never starts the service.
class PLTimedatePropertiesInterface : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    explicit PLTimedatePropertiesInterface(const QDBusConnection &bus, QObject *parent = nullptr);

Q_SIGNALS:
    void PropertiesChanged(
        const QString &interfaceName, const QVariantMap &changed, const QStringList &invalidated);
};
