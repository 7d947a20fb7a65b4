/*
 * Turns the program's arguments into an Options value and dispatches it. parse walks the arguments
 * once and accepts both "--name value" and "--name=value". It lets Qt's display options through
 * untouched and fails at the first unknown or malformed argument. Once the loop ends, it checks
 * which modifiers fit the chosen command. run then either hands the command to one of the
 * print-and-exit commands or returns nullopt so the app starts. optionTable is the one list behind
 * the --help text and the typo suggestions.
 */
#include "APCommandLine.h"

#include "APChargeHistory.h"
#include "APHistoryCommand.h"
#include "APHistoryPage.h"
#include "APMetricsCommand.h"
#include "APStatusCommand.h"
#include "APStatusTextCommand.h"
#include "APWearCommand.h"
#include "PLSystemLog.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

namespace {
using Command = APCommandLine::Options::Command;

// Built once, on the first call, from optionTable's names; the list's order is also the order in
// which suggestionFor tries candidates.
const QStringList &ownOptions()
{
    static const QStringList options = [] {
        QStringList names;
        for (const APCommandLine::OptionInfo &option : APCommandLine::optionTable())
            names << QLatin1String(option.name);
        return names;
    }();
    return options;
}

// Options that Qt's application object takes for itself. Session managers
// restore the app with -session, users pick a display or style; the app
// gets them untouched.
bool isDisplayOption(const QString &name, bool *takesValue)
{
    // A name in withValue consumes the following argument unless its value is attached with '=';
    // parse skips that value without looking at it.
    static const QStringList withValue {QStringLiteral("platform"), QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"), QStringLiteral("session"),
        QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("name"),
        QStringLiteral("title"), QStringLiteral("visual"), QStringLiteral("style"),
        QStringLiteral("stylesheet")};
    static const QStringList withoutValue {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};
    *takesValue = withValue.contains(name);
    // takesValue is written on every call, and it is false for names that are not display options.
    return *takesValue || withoutValue.contains(name);
}

// Levenshtein distance kept in a single row: after step i, row[j] is the distance between the
// first i characters of a and the first j of b. diagonal saves the previous row's row[j-1] before
// it is overwritten. Example: "stauts" against "status" differs in two adjacent places, so the
// distance is 2, because a swap counts as two edits.
int editDistance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int above = row[size_t(j)];
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            row[size_t(j)] = std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

// "--stauts" is most likely "--status": a hint costs nothing.
QString suggestionFor(const QString &option)
{
    // A single-dash typo gains one dash so that "-help" is compared as "--help"; arguments already
    // starting with "--" are compared as they are.
    const QString dashed = option.startsWith(QLatin1String("--")) ? option : QLatin1Char('-') + option;
    QString best;
    // Starting at 3 admits only distances 0 to 2. The strict comparison keeps the first of two
    // equally close options, in table order.
    int bestDistance = 3;
    for (const QString &known : ownOptions()) {
        const int distance = editDistance(dashed, known);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = known;
        }
    }
    return best;
}

// The log lines, debug chatter included, go to stderr only when asked for.
void showLog(bool verbose)
{
    mw_setLogToStandardError(verbose);
    mw_setVerboseLog(verbose);
}

QString programNameFrom(const QStringList &arguments)
{
    // argv[0] may be a full path, so only its file name is kept. An empty argument list or an
    // empty file name falls back to "ampora".
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
    return name.isEmpty() ? QStringLiteral("ampora") : name;
}
} // namespace

QString APCommandLine::shortUsage(const QString &programName)
{
    // Both occurrences of %1 receive the program name.
    return QStringLiteral(
        "Usage: %1 [--status [--waybar [--follow]] | --history charge|day|week|month|year "
        "[--span day|week] [--page N] | --wear | --metrics [--store FILE]] [--json | --csv] "
        "[--verbose]\n"
        "Try \"%1 --help\" for more.\n")
        .arg(programName);
}

const std::vector<APCommandLine::OptionInfo> &APCommandLine::optionTable()
{
    using enum Command;
    // Rows appear in --help in this order. parse checks option combinations with its own
    // conditions and does not read goesWith.
    static const std::vector<OptionInfo> table {
        {"--status", "", true, {}, "--status [--json|--waybar]",
            "print the battery's values and the panel text, then exit"},
        {"--history", "charge|day|week|month|year", true, {},
            "--history charge|day|week|month|year [--page N] [--json]",
            "print a page of the power history, then exit;\npage 0 is the current one, 1 the one before;\n"
            "charge: the charge level over the last 24 hours"},
        {"--span", "day|week", false, {History}, "--span day|week",
            "with --history charge: the last 24 hours (day, the\ndefault) or the last 7 days (week)"},
        {"--page", "N", false, {History}, "--page N", "with --history: the page N pages back (0 by default)"},
        {"--wear", "", true, {}, "--wear [--json]",
            "print the battery's health month by month and when\nit is expected to reach the replacement "
            "threshold"},
        {"--waybar", "", false, {Status}, "--waybar",
            "with --status: one line of JSON for waybar and other\nstatus bars (text, alt, tooltip, class, "
            "percentage)"},
        {"--follow", "", false, {Status}, "--follow",
            "with --status: keep running and print a new --waybar\nline whenever the text or the class "
            "changes"},
        {"--metrics", "", true, {}, "--metrics [--store FILE]",
            "print the battery and its history as Prometheus\nmetrics (text format), then exit"},
        {"--store", "FILE", false, {Metrics}, "--store FILE",
            "with --metrics: read the history from this store\ninstead of the user's own"},
        {"--json", "", false, {Status, History, Wear}, "--json",
            "with --status, --history or --wear: JSON instead of text"},
        {"--csv", "", false, {History, Wear}, "--csv",
            "with --history or --wear: comma-separated values\nfor spreadsheets instead of text"},
        {"--verbose", "", false, {Status, History, Wear, Metrics}, "--verbose",
            "with --status, --history, --wear or --metrics: also\nprint the log lines (otherwise only in the "
            "system log)"},
        {"--version", "", true, {}, "--version", "show the version and exit"},
        {"--help", "", true, {}, "--help", "show this text and exit"},
    };
    return table;
}

QString APCommandLine::usage(const QString &programName)
{
    // "  " plus a synopsis of 27 characters or more gets a line to itself, and its help starts on
    // the next line at column 29. A short one such as "  --page N" is padded out to column 29.
    constexpr qsizetype helpColumn = 29;
    QString options;
    for (const OptionInfo &option : optionTable()) {
        QString left = QStringLiteral("  ") + QLatin1String(option.synopsis);
        if (left.size() >= helpColumn - 1) {
            options += left + QLatin1Char('\n');
            left.clear();
        }
        // Only the first help line carries the synopsis; left is cleared after it, so the later
        // lines get blank padding up to the help column.
        const QStringList lines = QString::fromUtf8(option.help).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            options += left.leftJustified(helpColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
            left.clear();
        }
    }
    // Both markers are replaced in a single pass, so a '%' inside the option text is never taken
    // for a marker.
    return QStringLiteral("Usage: %1 [option]\n"
                          "A battery monitor for the panel. Without an option %1 starts in the panel.\n"
                          "\n"
                          "%2"
                          "\n"
                          "Environment:\n"
                          "  AMPORA_POWER_SUPPLY_DIR    read the batteries from this folder instead of\n"
                          "                             /sys/class/power_supply\n"
                          "\n"
                          "Exit status: 0 when all went well, 1 when the battery or the history could\n"
                          "not be read, 2 for a command line that %1 does not understand.\n")
        .arg(programName, options);
}

// argv[0] is kept, so parse can read the program name from index 0 and start its loop at 1.
QStringList APCommandLine::arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

APCommandLine::Options APCommandLine::parse(const QStringList &arguments)
{
    Options options;
    options.programName = programNameFrom(arguments);
    // fail marks the options Invalid with the message and returns a copy, so each branch can
    // simply write `return fail(...)`.
    auto fail = [&options](const QString &error) {
        options.command = Command::Invalid;
        options.error = error;
        return options;
    };
    // The first command given is taken, and repeating the same one ("--status --status") is
    // allowed; a second, different command is refused.
    auto setCommand = [&options](Command command) {
        if (options.command != Command::StartApp && options.command != command)
            return false;
        options.command = command;
        return true;
    };
    // The message depends on the command already chosen. After --wear it names --wear, after
    // --metrics it names --metrics, and in every other case it names --status and --history.
    auto conflict = [&options]() {
        if (options.command == Command::Wear)
            return QStringLiteral("--wear cannot be used with --status or --history");
        if (options.command == Command::Metrics)
            return QStringLiteral("--metrics cannot be used with --status, --history or --wear");
        return QStringLiteral("--status and --history cannot be used together");
    };
    bool wantsHelp = false;
    bool wantsVersion = false;
    bool pageGiven = false;
    bool spanGiven = false;

    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // "--history=week" and "--page=2" read like "--history week".
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf(QLatin1Char('=')) : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        std::optional<QString> inlineValue;
        if (equals >= 0)
            inlineValue = arg.mid(equals + 1);
        // An inline value takes priority. Otherwise the next argument is consumed, and i advanced,
        // unless that argument starts with "--". "--page -5" therefore takes "-5" and reaches the
        // negative-page check.
        auto takeValue = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QLatin1String("--")))
                return arguments.at(++i);
            return std::nullopt;
        };
        auto refuseValue = [&]() { return fail(QStringLiteral("option %1 takes no value").arg(name)); };

        // Each flag option refuses an inline value, so "--json=1" or "--help=x" is an error rather
        // than ignored.
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            if (inlineValue)
                return refuseValue();
            wantsHelp = true;
        } else if (name == QLatin1String("--version")) {
            if (inlineValue)
                return refuseValue();
            wantsVersion = true;
        } else if (name == QLatin1String("--json")) {
            if (inlineValue)
                return refuseValue();
            options.json = true;
        } else if (name == QLatin1String("--csv")) {
            if (inlineValue)
                return refuseValue();
            options.csv = true;
        } else if (name == QLatin1String("--wear")) {
            if (inlineValue)
                return refuseValue();
            // After --metrics the metrics conflict message is used; after --status or --history
            // the message names --wear.
            if (!setCommand(Command::Wear))
                return fail(options.command == Command::Metrics
                        ? conflict()
                        : QStringLiteral("--wear cannot be used with --status or --history"));
        } else if (name == QLatin1String("--metrics")) {
            if (inlineValue)
                return refuseValue();
            if (!setCommand(Command::Metrics))
                return fail(QStringLiteral("--metrics cannot be used with --status, --history or --wear"));
        } else if (name == QLatin1String("--waybar")) {
            if (inlineValue)
                return refuseValue();
            options.waybar = true;
        } else if (name == QLatin1String("--follow")) {
            if (inlineValue)
                return refuseValue();
            options.follow = true;
        } else if (name == QLatin1String("--store")) {
            const std::optional<QString> value = takeValue();
            // An empty path is refused, whether written as "--store=" or as an empty next
            // argument.
            if (!value || value->isEmpty())
                return fail(QStringLiteral("--store needs the path of a history store"));
            options.storePath = *value;
        } else if (name == QLatin1String("--verbose")) {
            if (inlineValue)
                return refuseValue();
            options.verbose = true;
        } else if (name == QLatin1String("--status")) {
            if (inlineValue)
                return refuseValue();
            if (!setCommand(Command::Status))
                return fail(conflict());
        } else if (name == QLatin1String("--history")) {
            // The command is recorded before the kind is checked, so a second command is refused
            // before any complaint about the kind.
            if (!setCommand(Command::History))
                return fail(conflict());
            // The list of accepted kinds appears only in the error messages, for example "day,
            // week, month, year, charge".
            const QString kinds
                = (APHistoryPage::segmentNames() << QStringLiteral("charge")).join(QStringLiteral(", "));
            const std::optional<QString> kind = takeValue();
            if (!kind)
                return fail(QStringLiteral("--history needs one of %1").arg(kinds));
            if (!APHistoryPage::segmentNamed(*kind) && *kind != QLatin1String("charge"))
                return fail(QStringLiteral("--history needs one of %1, not \"%2\"").arg(kinds, *kind));
            options.historyKind = *kind;
        } else if (name == QLatin1String("--span")) {
            const QString spans = APChargeHistory::spanNames().join(QStringLiteral(" or "));
            const std::optional<QString> value = takeValue();
            if (!value)
                return fail(QStringLiteral("--span needs %1").arg(spans));
            if (!APChargeHistory::spanNamed(*value))
                return fail(QStringLiteral("--span needs %1, not \"%2\"").arg(spans, *value));
            options.chargeSpan = *value;
            spanGiven = true;
        } else if (name == QLatin1String("--page")) {
            const std::optional<QString> value = takeValue();
            bool ok = false;
            // A missing value and a non-number both leave ok false. The message quotes the value
            // only when there was one: "--page abc" gives "not \"abc\"".
            const int page = value ? value->toInt(&ok) : 0;
            if (!ok || page < 0)
                return fail(value
                        ? QStringLiteral("--page needs a whole number, 0 or more, not \"%1\"").arg(*value)
                        : QStringLiteral("--page needs a whole number, 0 or more"));
            options.page = page;
            pageGiven = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            QString bare = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
            const qsizetype bareEquals = bare.indexOf(QLatin1Char('='));
            const bool valueAttached = bareEquals >= 0;
            if (valueAttached)
                bare.truncate(bareEquals);
            bool takesValue = false;
            if (isDisplayOption(bare, &takesValue)) {
                // A value-taking display option without an attached value consumes the next
                // argument, whatever it looks like; only a missing one is an error.
                if (takesValue && !valueAttached && ++i >= arguments.size())
                    return fail(QStringLiteral("option %1 needs a value").arg(arg));
                // These arguments are skipped and recorded nowhere in options.
                continue;
            }
            // The suggestion is based on name, which for "--" arguments is already cut at '='.
            // "--stauts=1" is therefore compared as "--stauts".
            const QString suggestion = suggestionFor(name);
            return fail(suggestion.isEmpty()
                    ? QStringLiteral("unknown option \"%1\"").arg(arg)
                    : QStringLiteral("unknown option \"%1\" (did you mean %2?)").arg(arg, suggestion));
        } else {
            // Bare words, and a lone "-", that no option consumed as its value end up here.
            return fail(QStringLiteral("unexpected argument \"%1\"").arg(arg));
        }
    }

    // Help beats version and every combination check below, so "--help --csv" still prints help.
    // An invalid argument anywhere has already failed inside the loop.
    if (wantsHelp) {
        options.command = Command::Help;
        return options;
    }
    if (wantsVersion) {
        options.command = Command::Version;
        return options;
    }
    // Plain startup and --metrics have no JSON form.
    if (options.json && (options.command == Command::StartApp || options.command == Command::Metrics))
        return fail(QStringLiteral("--json goes with --status, --history or --wear"));
    if (options.waybar && options.command != Command::Status)
        return fail(QStringLiteral("--waybar goes with --status"));
    if (options.follow && options.command != Command::Status)
        return fail(QStringLiteral("--follow goes with --status"));
    if (options.follow && options.json)
        return fail(QStringLiteral("--follow prints the --waybar line; it cannot be used with --json"));
    if (options.waybar && options.json)
        return fail(QStringLiteral("--waybar and --json cannot be used together"));
    // Following is what status bars do: the one line is the only form that
    // makes sense to repeat.
    options.waybar = options.waybar || options.follow;
    // isNull separates "never given" from given. Empty paths were refused in the loop, so a
    // non-null path always came from --store.
    if (!options.storePath.isNull() && options.command != Command::Metrics)
        return fail(QStringLiteral("--store goes with --metrics"));
    if (options.csv && options.json)
        return fail(QStringLiteral("--json and --csv cannot be used together"));
    if (options.csv && options.command != Command::History && options.command != Command::Wear)
        return fail(QStringLiteral("--csv goes with --history or --wear"));
    if (pageGiven && options.command != Command::History)
        return fail(QStringLiteral("--page goes with --history"));
    // Only an explicit --span is checked, so the default chargeSpan of "day" never triggers this
    // message.
    if (spanGiven && (options.command != Command::History || options.historyKind != QLatin1String("charge")))
        return fail(QStringLiteral("--span goes with --history charge"));
    return options;
}

std::optional<int> APCommandLine::run(const Options &options, QTextStream &out, QTextStream &err)
{
    switch (options.command) {
    case Command::StartApp:
        // nullopt tells the caller to start the app rather than exit.
        return std::nullopt;
    case Command::Help:
        out << usage(options.programName);
        return exitSuccess;
    case Command::Version:
        out << "Ampora " << AMPORA_VERSION << '\n';
        return exitSuccess;
    case Command::Invalid:
        // The error goes to err, followed by the two short usage lines, with exit status 2.
        err << options.programName << ": " << options.error << '\n' << shortUsage(options.programName);
        return exitUsage;
    case Command::Status:
        // Every print-and-exit command sets the log routing first, so --verbose decides where the
        // command's log lines go.
        showLog(options.verbose);
        // JSON and the waybar line share one command; the plain text has a separate one.
        if (options.json || options.waybar)
            return APStatusCommand::run(options, out, err);
        return APStatusTextCommand::run(options, out, err);
    case Command::History:
        showLog(options.verbose);
        return APHistoryCommand::run(options, out, err);
    case Command::Wear:
        showLog(options.verbose);
        return APWearCommand::run(options, out, err);
    case Command::Metrics:
        showLog(options.verbose);
        return APMetricsCommand::run(options, out, err);
    }
    // Reached only when command holds a value outside the listed enumerators.
    return exitFailure;
}
