#include "APCommandLine.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// `--help`, the manual page and the bash completion all speak of the same
// options as the parser: a new option that one of them misses fails here.
namespace {
using Command = APCommandLine::Options::Command;

QString sourceFile(const char *path)
{
    QFile file(QStringLiteral(AMPORA_SOURCE_DIR "/") + QLatin1String(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Sorted and joined, so that a failure reads as the options themselves.
std::string sorted(QStringList list)
{
    list.sort();
    list.removeDuplicates();
    return list.join(QLatin1Char(' ')).toStdString();
}

std::string longOptionsIn(const QString &text, const QString &dashes)
{
    QStringList names;
    const QRegularExpression pattern(QRegularExpression::escape(dashes) + QStringLiteral("([a-z][a-z-]*)"));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        names << QStringLiteral("--") + it.next().captured(1);
    return sorted(names);
}

QStringList tableOptions()
{
    QStringList names;
    for (const APCommandLine::OptionInfo &option : APCommandLine::optionTable())
        names << QLatin1String(option.name);
    return names;
}

// The words a command line needs for `option` to stand on its own.
QStringList wordsFor(const APCommandLine::OptionInfo &option)
{
    QStringList words {QLatin1String(option.name)};
    if (*option.value)
        // The first of the choices, and 1 for a number.
        words << QString::fromLatin1(option.value)
                     .split(QLatin1Char('|'))
                     .first()
                     .replace(QLatin1Char('N'), QLatin1Char('1'));
    return words;
}

// What the completion offers for the words typed so far.
std::string complete(const QStringList &words)
{
    QProcess bash;
    QStringList arguments {QStringLiteral("-c"),
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _ampora; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\""),
        QStringLiteral("_"), QStringLiteral(AMPORA_SOURCE_DIR "/Resources/bash-completion/ampora"),
        QStringLiteral("ampora")};
    arguments << words;
    bash.start(QStringLiteral("bash"), arguments);
    if (!bash.waitForFinished(10000))
        return "(bash did not finish)";
    return sorted(
        QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

TEST(OptionTable, HelpManualAndCompletionNameTheSameOptions)
{
    const QStringList names = tableOptions();
    const std::string table = sorted(names);
    EXPECT_EQ(longOptionsIn(APCommandLine::usage(QStringLiteral("ampora")), QStringLiteral("--")), table);
    const QString manual = sourceFile("Resources/Packaging/ampora.1");
    ASSERT_FALSE(manual.isEmpty());
    EXPECT_EQ(longOptionsIn(manual, QStringLiteral("\\-\\-")), table);
    // Every option has its own entry in the manual's OPTIONS.
    for (const QString &name : names)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\.TP\\n\\.BI? ")
            + QRegularExpression::escape(QString(name).replace(QLatin1String("-"), QLatin1String("\\-")))
            + QStringLiteral("[\\n ]"))
                        .match(manual)
                        .hasMatch())
            << qPrintable(name);
    const QString completion = sourceFile("Resources/bash-completion/ampora");
    ASSERT_FALSE(completion.isEmpty());
    EXPECT_EQ(longOptionsIn(completion, QStringLiteral("--")), table);
}

// The completion offers the commands first, then what goes with the command
// given, as the table says and the parser accepts.
TEST(OptionTable, CompletionFollowsTheTable)
{
    QStringList commands;
    for (const APCommandLine::OptionInfo &option : APCommandLine::optionTable())
        if (option.isCommand)
            commands << QLatin1String(option.name);
    EXPECT_EQ(complete({QString()}), sorted(commands));

    for (const APCommandLine::OptionInfo &command : APCommandLine::optionTable()) {
        if (!command.isCommand)
            continue;
        const APCommandLine::Options parsed
            = APCommandLine::parse(QStringList {QStringLiteral("ampora")} + wordsFor(command));
        ASSERT_NE(parsed.command, Command::Invalid) << command.name << ": " << qPrintable(parsed.error);
        QStringList modifiers;
        for (const APCommandLine::OptionInfo &option : APCommandLine::optionTable())
            if (!option.isCommand
                && std::find(option.goesWith.begin(), option.goesWith.end(), parsed.command)
                    != option.goesWith.end())
                modifiers << QLatin1String(option.name);
        EXPECT_EQ(complete(wordsFor(command) << QString()), sorted(modifiers)) << command.name;
    }
    EXPECT_EQ(complete({QStringLiteral("--hi")}), "--history");
    EXPECT_EQ(complete({QStringLiteral("--history"), QString()}),
        sorted({QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"),
            QStringLiteral("year"), QStringLiteral("charge")}));
    EXPECT_EQ(complete({QStringLiteral("--history"), QStringLiteral("charge"), QStringLiteral("--span"),
                  QString()}),
        sorted({QStringLiteral("day"), QStringLiteral("week")}));
}

// The parser takes each option with exactly the commands the table names.
TEST(OptionTable, ParserAcceptsWhatTheTableSays)
{
    for (const APCommandLine::OptionInfo &command : APCommandLine::optionTable()) {
        if (!command.isCommand)
            continue;
        const Command parsedCommand
            = APCommandLine::parse(QStringList {QStringLiteral("ampora")} + wordsFor(command)).command;
        for (const APCommandLine::OptionInfo &option : APCommandLine::optionTable()) {
            if (option.isCommand)
                continue;
            const bool goesWith = std::find(option.goesWith.begin(), option.goesWith.end(), parsedCommand)
                != option.goesWith.end();
            const APCommandLine::Options parsed = APCommandLine::parse(
                QStringList {QStringLiteral("ampora")} + wordsFor(command) + wordsFor(option));
            // --help and --version win over anything.
            if (parsedCommand == Command::Help || parsedCommand == Command::Version)
                EXPECT_EQ(parsed.command, parsedCommand) << command.name << ' ' << option.name;
            else
                EXPECT_EQ(parsed.command != Command::Invalid, goesWith)
                    << command.name << ' ' << option.name << ": " << qPrintable(parsed.error);
        }
    }
}

} // namespace
