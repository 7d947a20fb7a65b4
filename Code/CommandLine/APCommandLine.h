#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>
#include <vector>

// The command line of Ampora. Print-and-exit forms:
//   --help, --version, --status [--json] [--verbose],
//   --history day|week|month|year [--page N] [--json|--csv] [--verbose],
//   --history charge [--span day|week] [--page N] [--json|--csv] [--verbose],
//   --wear [--json|--csv] [--verbose],
//   --status --waybar [--follow], --metrics [--store FILE]
// No option (or only the display options Qt itself understands) starts the
// app; anything else is an error that never gets as far as the app.
class APCommandLine
{
public:
    struct Options
    {
        enum class Command { StartApp, Help, Version, Status, History, Wear, Metrics, Invalid };
        Command command = Command::StartApp;
        bool json = false;
        bool csv = false;
        bool verbose = false;
        bool waybar = false; // --status as one line of JSON for a status bar
        bool follow = false; // --waybar: keep printing a line on every change
        QString storePath; // --metrics: the history store to read; none: the user's own
        QString historyKind; // "day", "week", "month", "year" or "charge"
        QString chargeSpan = QStringLiteral("day"); // --history charge: "day" or "week"
        int page = 0;
        QString error;
        // The name the program was called by ("ampora" from the package,
        // "Ampora" inside the bundle), for messages and the usage.
        QString programName = QStringLiteral("ampora");
    };

    // Exit codes of the print-and-exit forms.
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1;
    static constexpr int exitUsage = 2;

    // The options Ampora understands: what `--help` prints, and what the
    // manual page and the shell completion are checked against.
    struct OptionInfo
    {
        const char *name; // "--history"
        const char *value; // the value it takes ("day|week|month|year"), or ""
        // A command picks what Ampora prints; the other options modify the
        // commands listed in `goesWith`.
        bool isCommand;
        std::vector<Options::Command> goesWith;
        const char *synopsis; // the left column of --help
        const char *help; // the right column, one line per '\n'
    };
    static const std::vector<OptionInfo> &optionTable();

    static Options parse(const QStringList &arguments);
    // The arguments as main() receives them, in the locale's encoding.
    static QStringList arguments(int argc, char *argv[]);
    static QString usage(const QString &programName);
    // The two usage lines that follow an error.
    static QString shortUsage(const QString &programName);

    // Runs a print-and-exit command; returns its exit code, or nullopt when
    // the arguments ask for the app itself.
    static std::optional<int> run(const Options &options, QTextStream &out, QTextStream &err);
};
