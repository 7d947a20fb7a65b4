#include "PLPortalSettings.h"

PLPortalSettings::PLPortalSettings(const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"), "org.freedesktop.portal.Settings", bus, parent)
{ }
