#include "APLAppDelegate.h"

#include "PLBundle.h"
#include "PLRunningApplications.h"

APLAppDelegate::APLAppDelegate(const QDBusConnection &bus)
    : m_bus(bus)
{ }

QString APLAppDelegate::mainExecutablePath(const QString &helperPath)
{
    return PLBundle::commandExecutablePath(PLBundle::prefix(helperPath));
}

int APLAppDelegate::applicationDidFinishLaunching(const QString &helperPath)
{
    if (PLRunningApplications::isRunning(QString::fromLatin1(PLBundle::appIdentifier), m_bus))
        return 0;
    // A failed start has nobody to tell at login; Ampora is simply not there.
    PLRunningApplications::launch(mainExecutablePath(helperPath));
    return 0;
}
