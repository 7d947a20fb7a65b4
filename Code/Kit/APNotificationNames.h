#pragma once

#include <QString>

// The names of the notifications posted on
// MWNotificationCenter::defaultNotificationCenter(). Observers match them
// exactly, so each is spelled here once.

// The battery model after every refresh; object: the model.
inline const QString APValuesDidChangeNotification = QStringLiteral("APValuesDidChangeNotification");
// The module list after every refresh of the modules; no object.
inline const QString APNotificationValuesDidChange = QStringLiteral("APNotification.valuesDidChange");
// The main window's settings command; no object.
inline const QString APNotificationOpenPreferences = QStringLiteral("APNotification.openPreferences");
// The main window each time it has been shown; object: the window.
inline const QString APNotificationWindowDidShow = QStringLiteral("APNotification.windowDidShow");
// The history module while the history window is open, and when it closes.
inline const QString MWNotificationDisableWindowClosing = QStringLiteral("Notification.disableWindowClosing");
inline const QString MWNotificationEnableWindowClosing = QStringLiteral("Notification.enableWindowClosing");
// The status item when its width changed; object: the item.
inline const QString STStatusItemLengthDidChangeNotification = QStringLiteral("STStatusItemLengthDidChange");
