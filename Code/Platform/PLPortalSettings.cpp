/*
 * Binds org.freedesktop.portal.Settings at the desktop object path, on the caller's service and
 * bus.
 */
#include "PLPortalSettings.h"

PLPortalSettings::PLPortalSettings(const QString &service, const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(service, QStringLiteral("/org/freedesktop/portal/desktop"),
        "org.freedesktop.portal.Settings", bus, parent)
{ }

#include "moc_PLPortalSettings.cpp"
