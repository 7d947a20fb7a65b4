#pragma once

#include <QDBusAbstractInterface>
#include <QDBusVariant>

// A proxy for org.freedesktop.portal.Settings, so that its SettingChanged
// signal connects like any Qt signal.
class PLPortalSettings : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    // `service`: the portal's bus name; its unique name for signals.
    PLPortalSettings(const QString &service, const QDBusConnection &bus, QObject *parent = nullptr);

Q_SIGNALS:
    void SettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);
};
