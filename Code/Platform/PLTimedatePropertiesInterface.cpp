/*
 * Points a QtDBus proxy at timedated's object and its standard Properties interface on the given
 * bus, only to receive PropertiesChanged.
 */
#include "PLTimedatePropertiesInterface.h"

PLTimedatePropertiesInterface::PLTimedatePropertiesInterface(const QDBusConnection &bus, QObject *parent)
    : QDBusAbstractInterface(QStringLiteral("org.freedesktop.timedate1"),
        QStringLiteral("/org/freedesktop/timedate1"), "org.freedesktop.DBus.Properties", bus, parent)
{ }

#include "moc_PLTimedatePropertiesInterface.cpp"
