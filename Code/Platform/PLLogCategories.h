#pragma once

#include <QLoggingCategory>

// One logging category per area of Ampora, each named "ampora.<area>".
// Errors go out with qCCritical (syslog ERR), conditions the user cannot fix
// with qCWarning (WARNING), chatter with qCDebug (DEBUG, off unless asked
// for: --verbose, or QT_LOGGING_RULES="ampora.store.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBattery) // ampora.battery: power supply reading, battery model
Q_DECLARE_LOGGING_CATEGORY(lcStore) // ampora.store: the history store
Q_DECLARE_LOGGING_CATEGORY(lcHistory) // ampora.history: date ranges, calendars
Q_DECLARE_LOGGING_CATEGORY(lcNotifications) // ampora.notifications: rules, delivery, sounds
Q_DECLARE_LOGGING_CATEGORY(lcStatusItem) // ampora.statusitem: the panel item and its hosts
Q_DECLARE_LOGGING_CATEGORY(lcWindow) // ampora.window: the main window and its placement
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // ampora.settings: settings, defaults, login item
Q_DECLARE_LOGGING_CATEGORY(lcSystem) // ampora.system: buses, sleep, time zone, one instance
