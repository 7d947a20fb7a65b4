#include "APCommandLine.h"
#include "PLAppHandOver.h"
#include "PLSystemLog.h"

#include <QCoreApplication>
#include <QTextStream>

// The whole command line, to which `ampora` hands every form it does not
// answer itself (with the arguments the user typed). Answers the
// print-and-exit commands and refuses a bad command line without loading
// any GUI library; starting the app is handed to the app's executable,
// which replaces this process.
int main(int argc, char *argv[])
{
    mw_installLogHandler();
    const APCommandLine::Options options = APCommandLine::parse(APCommandLine::arguments(argc, argv));

    if (options.command == APCommandLine::Options::Command::StartApp) {
        const QString failure = PLAppHandOver::replaceWithApp(argv);
        QTextStream(stderr) << options.programName << ": " << failure << '\n';
        return APCommandLine::exitFailure;
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ampora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(AMPORA_VERSION));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = APCommandLine::run(options, out, err).value_or(APCommandLine::exitFailure);
    out.flush();
    err.flush();
    return code;
}
