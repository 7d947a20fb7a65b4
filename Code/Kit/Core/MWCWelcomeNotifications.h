#pragma once

#include <QString>

// The names MWCore posts about its welcome window on the notification
// centre it was given. The run-at-login one carries "enabled" (bool) in
// its user info.
struct MWCWelcomeNotifications
{
    static inline const QString didOpen = QStringLiteral("MWCWelcomeWindowDidOpen");
    static inline const QString didClose = QStringLiteral("MWCWelcomeWindowDidClose");
    static inline const QString didShowPage = QStringLiteral("MWCWelcomeWindowDidShowPage");
    static inline const QString didToggleRunAtLogin = QStringLiteral("MWCWelcomeWindowDidToggleRunAtLogin");
    static inline const QString enabledKey = QStringLiteral("enabled");
};
