#include "APLAppDelegate.h"

#include "PLBundle.h"
#include "PLRunningApplications.h"

#include <QDir>
#include <QStringList>

APLAppDelegate::APLAppDelegate(const QDBusConnection &bus)
    : m_bus(bus)
{ }

QString APLAppDelegate::mainExecutablePath(const QString &helperPath)
{
    QStringList components = QDir::cleanPath(helperPath).split(QLatin1Char('/'));
    for (int i = 0; i < 3 && !components.isEmpty(); ++i)
        components.removeLast();
    components << QStringLiteral("MacOS") << QStringLiteral("Ampora");
    return components.join(QLatin1Char('/'));
}

int APLAppDelegate::applicationDidFinishLaunching(const QString &helperPath)
{
    if (PLRunningApplications::isRunning(QString::fromLatin1(PLBundle::appIdentifier), m_bus))
        return 0;
    // A failed start has nobody to tell at login; Ampora is simply not there.
    PLRunningApplications::launch(mainExecutablePath(helperPath));
    return 0;
}
