#include "APStatusCommand.h"
#include "PLAppHandOver.h"
#include "PLSystemLog.h"

#include <QCoreApplication>
#include <QTextStream>
#include <optional>

// `ampora` as the user types it. Status bars start it every few seconds, so
// their forms (--status --json, --status --waybar [--follow]) run here, in
// a program that loads no more than Qt Core; every other form, a bad one
// included, goes to the whole command line, which replaces this process.
int main(int argc, char *argv[])
{
    const std::optional<APCommandLine::Options> options = APStatusCommand::barForm(argc, argv);
    if (!options) {
        const QString failure = PLAppHandOver::replaceWithCommands(argv);
        QTextStream(stderr) << "ampora: " << failure << '\n';
        return APCommandLine::exitFailure;
    }
    mw_installLogHandler();
    // One look needs no event loop, nor the locale set up for the C
    // library: the application object is made for following alone.
    std::optional<QCoreApplication> app;
    if (options->follow)
        app.emplace(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ampora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPORA_VERSION));
    // The log lines, debug chatter included, go to stderr only when asked
    // for; the handler starts quiet.
    if (options->verbose) {
        mw_setLogToStandardError(true);
        mw_setVerboseLog(true);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = APStatusCommand::run(*options, out, err);
    out.flush();
    err.flush();
    return code;
}
