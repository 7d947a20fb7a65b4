#pragma once

#include <QString>

// The names of the notifications posted on the app's MWNotificationCenter.
// Observers match them exactly, so each is spelled here once. Only these go
// through the centre; every other change is a typed Qt signal. The core
// framework's welcome-window names are its own (MWCWelcomeNotifications.h).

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
// An own notification window was clicked, or is to close; object: the window.
inline const QString MWUserNotificationDidActivateNotification
    = QStringLiteral("MWUserNotificationDidActivate");
inline const QString MWUserNotificationCloseWindowNotification
    = QStringLiteral("MWUserNotificationCloseWindow");
