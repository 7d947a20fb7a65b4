/*
 * Starts a core Qt application and returns whatever the delegate's launch handler returns for this
 * executable's path.
 */
#include "APLAppDelegate.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("AmporaHelper"));
    APLAppDelegate delegate;
    return delegate.applicationDidFinishLaunching(QCoreApplication::applicationFilePath());
}
