/*
 * The program's entry point: it installs the log handler and parses the command line. Commands
 * other than StartApp run under a QCoreApplication with no display, print to stdout and stderr,
 * and return their exit code. StartApp chooses the windowing platform, builds the QApplication,
 * and hands over to the app delegate and the event loop.
 */
#include "APAppDelegate.h"
#include "APCommandLine.h"
#include "MWControlStyle.h"
#include "PLQuitSignals.h"
#include "PLSystemLog.h"
#include "PLWindowSystem.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[])
{
    mw_installLogHandler();
    const APCommandLine::Options options = APCommandLine::parse(APCommandLine::arguments(argc, argv));

    if (options.command != APCommandLine::Options::Command::StartApp) {
        // The print-and-exit forms need no display.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Ampora"));
        QTextStream out(stdout);
        QTextStream err(stderr);
        // A command that gives no code exits with 0.
        const int code = APCommandLine::run(options, out, err).value_or(0);
        out.flush();
        err.flush();
        return code;
    }

    // Must come first, because the platform is fixed when QApplication is constructed.
    PLWindowSystem::choosePlatformBeforeStart();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ampora"));
    QApplication::setApplicationVersion(QStringLiteral(AMPORA_VERSION));
    // The app keeps running with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
    // QApplication takes ownership of the style.
    QApplication::setStyle(new MWControlStyle);
    PLQuitSignals::install(&app);
    // The delegate lives on the stack for the whole run of the event loop.
    APAppDelegate delegate;
    return app.exec();
}
