/*
 * Turns the program's arguments into Options and then runs the chosen command, writing to the
 * given streams. parse walks the arguments once: help and version end it at once, --history and
 * --page take the next argument as their value, and checks after the loop reject --json or --page
 * without a command that uses them. run gives each command an exit code, or none when the app
 * should start in the panel.
 */
#include "APCommandLine.h"

#include "APHistoryCommand.h"
#include "APHistoryPage.h"
#include "APStatusCommand.h"

QString APCommandLine::usage()
{
    return QStringLiteral(
        "Usage: Ampora [option]\n"
        "A battery monitor for the panel.\n"
        "\n"
        "  --help                     show this text and exit\n"
        "  --version                  show the version and exit\n"
        "  --status [--json]          print the battery's values and the panel text, then exit\n"
        "  --history day|week|month|year [--page N] [--json]\n"
        "                             print a page of the power history, then exit;\n"
        "                             page 0 is the current one, 1 the one before\n"
        "\n"
        "Without an option Ampora starts in the panel.\n"
        "AMPORA_POWER_SUPPLY_DIR reads the batteries from that folder instead of\n"
        "/sys/class/power_supply.\n");
}

APCommandLine::Options APCommandLine::parse(const QStringList &arguments)
{
    using Command = Options::Command;
    Options options;
    // Marks the options Invalid with the message and returns them, so each check can return
    // straight away.
    auto fail = [&options](const QString &error) {
        options.command = Command::Invalid;
        options.error = error;
        return options;
    };
    // Index 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Help and version return before the rest is read, so "--help --bogus" still prints the
        // usage.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.command = Command::Help;
            return options;
        }
        if (arg == QLatin1String("--version")) {
            options.command = Command::Version;
            return options;
        }
        if (arg == QLatin1String("--json")) {
            options.json = true;
        } else if (arg == QLatin1String("--status")) {
            options.command = Command::Status;
        } else if (arg == QLatin1String("--history")) {
            options.command = Command::History;
            const QString kinds = APHistoryPage::segmentNames().join(QStringLiteral(", "));
            if (i + 1 >= arguments.size())
                return fail(QStringLiteral("--history needs one of %1").arg(kinds));
            options.historyKind = arguments.at(++i);
            if (!APHistoryPage::segmentNamed(options.historyKind))
                return fail(
                    QStringLiteral("--history needs one of %1, not \"%2\"").arg(kinds, options.historyKind));
        } else if (arg == QLatin1String("--page")) {
            bool ok = false;
            // With no value left, ok stays false, so a trailing "--page" fails like "--page x";
            // "-1" parses and is then refused by the range check.
            options.page = i + 1 < arguments.size() ? arguments.at(++i).toInt(&ok) : 0;
            if (!ok || options.page < 0)
                return fail(QStringLiteral("--page needs a whole number, 0 or more"));
        } else if (arg.startsWith(QLatin1String("-"))) {
            // Session managers and desktop launchers add their own options
            // (-session, -platform …); only our double-dash forms are errors.
            if (arg.startsWith(QLatin1String("--")) && options.command != Command::StartApp)
                return fail(QStringLiteral("unknown option %1").arg(arg));
        }
    }
    if (options.json && options.command == Command::StartApp)
        return fail(QStringLiteral("--json goes with --status or --history"));
    // An explicit page 0 looks the same as the default, so "--status --page 0" is accepted.
    if (options.page != 0 && options.command != Command::History)
        return fail(QStringLiteral("--page goes with --history"));
    return options;
}

std::optional<int> APCommandLine::run(const Options &options, QTextStream &out, QTextStream &err)
{
    using Command = Options::Command;
    switch (options.command) {
    case Command::StartApp:
        // No value tells the caller to start the panel app instead of exiting.
        return std::nullopt;
    case Command::Help:
        out << usage();
        return 0;
    case Command::Version:
        out << "Ampora " << AMPORA_VERSION << '\n';
        return 0;
    case Command::Invalid:
        err << "Ampora: " << options.error << "\n\n" << usage();
        // Exit code 2 marks a usage error; the usage text follows the message.
        return 2;
    case Command::Status:
        return APStatusCommand::run(options.json, out, err);
    case Command::History:
        return APHistoryCommand::run(options.historyKind, options.page, options.json, out, err);
    }
    // Reached only if command holds a value that no case above matches.
    return 1;
}
