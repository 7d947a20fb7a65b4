#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

// The command-line forms of Ampora that print and exit:
//   --help, --version, --status [--json],
//   --history day|week|month|year [--page N] [--json]
// Anything else starts the app.
class APCommandLine
{
public:
    struct Options
    {
        enum class Command { StartApp, Help, Version, Status, History, Invalid };
        Command command = Command::StartApp;
        bool json = false;
        QString historyKind; // "day", "week", "month" or "year"
        int page = 0;
        QString error;
    };

    static Options parse(const QStringList &arguments);
    static QString usage();

    // Runs a print-and-exit command; returns its exit code, or nullopt when
    // the arguments ask for the app itself.
    static std::optional<int> run(const Options &options, QTextStream &out, QTextStream &err);
};
