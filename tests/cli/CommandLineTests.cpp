// `ampora` as people type it: the built bundle's command-line program run
// as a separate process, on a fake power_supply folder and a private home.
#include "APCommandLine.h"
#include "APDateRange.h"
#include "APSnapshotStore.h"
#include "FakePowerSupply.h"
#include "HistoryStoreFixtures.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The result of one finished run of the program. exitCode keeps -1 when the run timed out or did
// not end normally, so no such run can pass a check for 0 or for the usage code.
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
    // Every shared library the dynamic loader opened for the process.
    QString loadedLibraries;
};

// Path of the built program, read from AMPORA_APP. It is empty when the variable is unset; the
// first test stops on that. It is the default program for runAmpora and the target of the link in
// the help test.
QString appPath()
{
    return qEnvironmentVariable("AMPORA_APP");
}

// Runs the program with a display that does not exist, so that anything
// trying to open one fails loudly, and records what the loader opened. The
// number is far above any that Xvfb -displayfd hands a parallel test.
Outcome runAmpora(const QStringList &arguments, const QMap<QString, QString> &environment = {},
    const QString &program = appPath())
{
    // Every file in this log's folder is read back as loader output after the run, so the folder
    // must hold nothing but this run's logs.
    const QString loaderLog = TestEnvironment::makeFolder(QStringLiteral("ld")) + QStringLiteral("/log");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":65000"));
    // With no Wayland socket named and QT_QPA_PLATFORM dropped, an inherited setting such as
    // offscreen cannot let a GUI start quietly without the display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // LD_DEBUG=files makes glibc's loader log each shared object it opens. LD_DEBUG_OUTPUT sends
    // that log to files instead of stderr, which keeps stderr free for the exact-text checks.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), loaderLog);
    // An English locale makes figures and dates match the expected text ("-1,200 mA", "Mar 14,
    // 2022"). It is set before the caller's map, so a test can override it, as the German case
    // does.
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
    // Caller's entries go in last and win over every default above.
    for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Outcome run;
    // Allows 30 s. On timeout the process is killed and reaped, and an Outcome with exitCode -1
    // and empty output comes back, so a hung program fails the test instead of stalling it.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash or a signal also gives -1, so it can never read as a success or a usage error.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // glibc writes one file per process: <log>.<pid>
    for (const QFileInfo &file : QDir(QFileInfo(loaderLog).path()).entryInfoList(QDir::Files))
        run.loadedLibraries += QString::fromUtf8(TestEnvironment::readFile(file.filePath()));
    // The outputs are read only after exit, all at once.
    return run;
}

// Neither the GUI nor the app's bus and kernel-event listeners: a status bar
// starts the command every few seconds.
void expectNoGuiLibrary(const Outcome &run)
{
    // An empty log would let every check below pass with nothing checked, so this stops first.
    // ASSERT in a void helper returns from the helper only, not from the calling test.
    ASSERT_FALSE(run.loadedLibraries.isEmpty()) << "the loader kept no log";
    // Plain substring search of the log, so any soname version of each library is caught.
    for (const char *library :
        {"libQt6Gui", "libQt6Widgets", "libxcb", "libX11", "libGL", "libQt6DBus", "libdbus-1", "libudev"})
        EXPECT_FALSE(run.loadedLibraries.contains(QLatin1String(library))) << library;
}

// What a panel-text setting file says.
void writeSettings(const QByteArray &contents)
{
    // The settings file sits at <config home>/Ampora/Ampora.conf. A failed write stops only this
    // helper.
    ASSERT_TRUE(TestEnvironment::writeFile(
        TestEnvironment::configHome() + QStringLiteral("/Ampora/Ampora.conf"), contents));
}

// Finds the line that starts with the label, followed by two or more spaces, and returns the rest
// of that line. For example, "Voltage      11.40 V" gives "11.40 V". Needing two spaces means the
// label "Current" would not match "Current charge". A missing row comes back as "<no row …>", so
// the failure message names the row.
QString valueOfRow(const QString &text, const QString &label)
{
    // MultilineOption makes ^ and $ match at each line; the label is escaped, so its characters
    // are taken literally.
    const QRegularExpression row(QStringLiteral("^%1  +(.*)$").arg(QRegularExpression::escape(label)),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = row.match(text);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<no row %1>").arg(label);
}

// ---------------------------------------------------------------------------

TEST(CommandLine, BadInvocationsSayWhatIsWrongAndNeverStartTheApp)
{
    // Without AMPORA_APP no process could start, and every case below would fail for that reason
    // alone.
    ASSERT_FALSE(appPath().isEmpty());
    // A laptop is present, so each failure below can come only from the arguments.
    FakePowerSupply fake;
    fake.addLaptop();
    // Each case pairs the arguments with the exact first line expected on stderr.
    struct Case
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{QStringLiteral("--stauts")}, "ampora: unknown option \"--stauts\" (did you mean --status?)"},
        {{QStringLiteral("--hitsory"), QStringLiteral("week")},
            "ampora: unknown option \"--hitsory\" (did you mean --history?)"},
        {{QStringLiteral("--frobnicate")}, "ampora: unknown option \"--frobnicate\""},
        {{QStringLiteral("-x")}, "ampora: unknown option \"-x\""},
        {{QStringLiteral("--status"), QStringLiteral("extra")}, "ampora: unexpected argument \"extra\""},
        {{QStringLiteral("extra")}, "ampora: unexpected argument \"extra\""},
        {{QStringLiteral("--history")}, "ampora: --history needs one of day, week, month, year, charge"},
        {{QStringLiteral("--history"), QStringLiteral("--json")},
            "ampora: --history needs one of day, week, month, year, charge"},
        {{QStringLiteral("--history"), QStringLiteral("fortnight")},
            "ampora: --history needs one of day, week, month, year, charge, not \"fortnight\""},
        {{QStringLiteral("--history"), QStringLiteral("week"), QStringLiteral("--span"),
             QStringLiteral("day")},
            "ampora: --span goes with --history charge"},
        {{QStringLiteral("--history"), QStringLiteral("charge"), QStringLiteral("--span"),
             QStringLiteral("month")},
            "ampora: --span needs day or week, not \"month\""},
        {{QStringLiteral("--history"), QStringLiteral("week"), QStringLiteral("--page"),
             QStringLiteral("-1")},
            "ampora: --page needs a whole number, 0 or more, not \"-1\""},
        {{QStringLiteral("--history"), QStringLiteral("week"), QStringLiteral("--page"),
             QStringLiteral("two")},
            "ampora: --page needs a whole number, 0 or more, not \"two\""},
        {{QStringLiteral("--history"), QStringLiteral("week"), QStringLiteral("--page")},
            "ampora: --page needs a whole number, 0 or more"},
        {{QStringLiteral("--status"), QStringLiteral("--page"), QStringLiteral("1")},
            "ampora: --page goes with --history"},
        {{QStringLiteral("--json")}, "ampora: --json goes with --status, --history or --wear"},
        {{QStringLiteral("--csv")}, "ampora: --csv goes with --history or --wear"},
        {{QStringLiteral("--status"), QStringLiteral("--csv")},
            "ampora: --csv goes with --history or --wear"},
        {{QStringLiteral("--history"), QStringLiteral("day"), QStringLiteral("--json"),
             QStringLiteral("--csv")},
            "ampora: --json and --csv cannot be used together"},
        {{QStringLiteral("--wear"), QStringLiteral("--status")},
            "ampora: --wear cannot be used with --status or --history"},
        {{QStringLiteral("--history"), QStringLiteral("week"), QStringLiteral("--wear")},
            "ampora: --wear cannot be used with --status or --history"},
        {{QStringLiteral("--wear"), QStringLiteral("--page"), QStringLiteral("1")},
            "ampora: --page goes with --history"},
        {{QStringLiteral("--status"), QStringLiteral("--history"), QStringLiteral("day")},
            "ampora: --status and --history cannot be used together"},
        {{QStringLiteral("--status=yes")}, "ampora: option --status takes no value"},
        {{QStringLiteral("-platform")}, "ampora: option -platform needs a value"},
    };
    // Every bad invocation must give the usage exit code, an empty stdout and exactly three stderr
    // lines: the message, a usage line and the help hint. For example, "--history fortnight" gives
    // its message, then "Usage: ampora …", then "Try …".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Outcome run = runAmpora(c.arguments);
        EXPECT_EQ(run.exitCode, APCommandLine::exitUsage);
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        // SkipEmptyParts drops the empty piece after the final newline, so a correct stderr splits
        // into exactly 3.
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << qPrintable(run.err);
        EXPECT_EQ(lines[0], QLatin1String(c.message));
        EXPECT_TRUE(lines[1].startsWith(QLatin1String("Usage: ampora "))) << qPrintable(lines[1]);
        EXPECT_EQ(lines[2], QLatin1String("Try \"ampora --help\" for more."));
        // Even a refused invocation must not load any GUI or bus library.
        expectNoGuiLibrary(run);
    }
}

// A folder named in AMPORA_POWER_SUPPLY_DIR that is missing, and one that exists but is empty,
// each give their own message.
TEST(CommandLine, ASupplyFolderThatIsNotThereIsAnError)
{
    const QString empty = TestEnvironment::makeFolder(QStringLiteral("empty-supply"));
    // A path below the empty folder that is never created.
    const QString missing = empty + QStringLiteral("/typo");
    struct Case
    {
        QString folder;
        QString message;
    } cases[] = {
        {missing,
            QStringLiteral("ampora: AMPORA_POWER_SUPPLY_DIR names \"%1\", which is not a folder\n")
                .arg(missing)},
        {empty,
            QStringLiteral("ampora: AMPORA_POWER_SUPPLY_DIR names \"%1\", which holds no power supply\n")
                .arg(empty)},
    };
    // Each folder is tried with plain --status and with --json. Both must give the same plain-text
    // error on stderr, with its trailing newline, and nothing on stdout, so JSON mode does not
    // wrap the error.
    for (const Case &c : cases) {
        for (const QStringList &arguments : {QStringList {QStringLiteral("--status")},
                 QStringList {QStringLiteral("--status"), QStringLiteral("--json")}}) {
            SCOPED_TRACE(
                QString(c.folder + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))).toStdString());
            const Outcome run = runAmpora(arguments, {{QStringLiteral("AMPORA_POWER_SUPPLY_DIR"), c.folder}});
            // exitFailure, not exitUsage: the arguments are valid; the environment is not.
            EXPECT_EQ(run.exitCode, APCommandLine::exitFailure);
            EXPECT_EQ(run.out, QString());
            EXPECT_EQ(run.err, c.message);
        }
    }
}

// The program is run through a link named "ampora", so the name in help, error and version text
// must come from the name it was invoked by, not from the file the link points to.
TEST(CommandLine, HelpAndVersionUseTheNameItWasCalledBy)
{
    const QString link = TestEnvironment::makeFolder(QStringLiteral("bin")) + QStringLiteral("/ampora");
    ASSERT_TRUE(QFile::link(appPath(), link));

    const Outcome help = runAmpora({QStringLiteral("--help")}, {}, link);
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to stdout, begins with the usage line under the invoked name, and includes the
    // --history synopsis.
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: ampora [option]\n"))) << qPrintable(help.out);
    EXPECT_TRUE(help.out.contains(QLatin1String("--history charge|day|week|month|year [--page N] [--json]")));
    EXPECT_TRUE(help.err.isEmpty());
    expectNoGuiLibrary(help);

    // The error line and the usage line that follows it both use the link's name.
    const Outcome bad = runAmpora({QStringLiteral("--nope")}, {}, link);
    EXPECT_TRUE(bad.err.startsWith(QLatin1String("ampora: unknown option \"--nope\"\nUsage: ampora ")))
        << qPrintable(bad.err);

    const Outcome version = runAmpora({QStringLiteral("--version")}, {}, link);
    EXPECT_EQ(version.exitCode, 0);
    // The version text must match AMPORA_VERSION as compiled into this test.
    EXPECT_EQ(version.out, QStringLiteral("Ampora %1\n").arg(QLatin1String(AMPORA_VERSION)));
}

// Log lines reach stderr only with --verbose; otherwise stderr stays empty.
TEST(CommandLine, LogLinesGoToTheSystemLogUnlessVerbose)
{
    FakePowerSupply fake;
    // Only an AC adapter, no battery, and a data home with no store, so both history and status
    // meet something missing.
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("no-store"));
    const QMap<QString, QString> environment {{QStringLiteral("XDG_DATA_HOME"), dataHome}};

    // A missing store is not an error: history still exits 0.
    const Outcome quiet = runAmpora({QStringLiteral("--history"), QStringLiteral("day")}, environment);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, QString());
    const Outcome verbose = runAmpora(
        {QStringLiteral("--history"), QStringLiteral("day"), QStringLiteral("--verbose")}, environment);
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_TRUE(verbose.err.contains(QLatin1String("No history store"))) << qPrintable(verbose.err);
    // --verbose adds only stderr lines; the table on stdout is the same.
    EXPECT_EQ(verbose.out, quiet.out);

    // Without a battery, status prints a plain sentence on stdout. The verbose log line ("…!") is
    // a different text, on stderr only.
    const Outcome status = runAmpora({QStringLiteral("--status")});
    EXPECT_EQ(status.out, QStringLiteral("No battery installed.\n"));
    EXPECT_EQ(status.err, QString());
    const Outcome statusVerbose = runAmpora({QStringLiteral("--status"), QStringLiteral("--verbose")});
    EXPECT_TRUE(statusVerbose.err.contains(QLatin1String("No battery installed!")))
        << qPrintable(statusVerbose.err);
    expectNoGuiLibrary(status);
}

// The figures a user reads, in one style, with what is unknown said so.
TEST(CommandLine, StatusTextShowsEveryValueInTheUsersStyle)
{
    // The settings ask for percentages, which the Panel text row shows as "57%".
    FakePowerSupply fake;
    fake.addLaptop();
    writeSettings("[General]\nShowInMenuBar=true\nUsePercentages=true\n");

    const Outcome english = runAmpora({QStringLiteral("--status")});
    ASSERT_EQ(english.exitCode, 0) << qPrintable(english.err);
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Voltage")), QStringLiteral("11.40 V"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Current now")), QStringLiteral("-1,200 mA"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Current charge")), QStringLiteral("2,565 mAh"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Temperature")), QStringLiteral("30.1 °C / 86.2 °F"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Manufactured")), QStringLiteral("Mar 14, 2022"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Time remaining")), QStringLiteral("2 h 8 min"));
    EXPECT_EQ(valueOfRow(english.out, QStringLiteral("Panel text")), QStringLiteral("57%"));
    // The Menu-bar setting is shown only as Panel text, never under its own label.
    EXPECT_FALSE(english.out.contains(QLatin1String("Menu-bar")));

    // Same laptop under a German locale: decimal comma and dot grouping for the same values.
    const Outcome german = runAmpora({QStringLiteral("--status")},
        {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
            {QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8")}});
    EXPECT_EQ(valueOfRow(german.out, QStringLiteral("Voltage")), QStringLiteral("11,40 V"));
    EXPECT_EQ(valueOfRow(german.out, QStringLiteral("Current now")), QStringLiteral("-1.200 mA"));
    EXPECT_EQ(valueOfRow(german.out, QStringLiteral("Current charge")), QStringLiteral("2.565 mAh"));
    expectNoGuiLibrary(english);
}

// Removing sysfs attributes from BAT0 must turn the values they feed into "unknown" in text and
// null in JSON.
TEST(CommandLine, StatusSaysUnknownWhereTheBatteryDoesNotTell)
{
    // removed lists the attributes deleted from BAT0. rows maps each label to its expected text,
    // and nullKeys lists the JSON keys that must be null.
    struct Case
    {
        const char *name;
        QStringList removed;
        QMap<QString, QString> set;
        QMap<QString, QString> rows; // label → value
        QStringList nullKeys;
    } cases[] = {
        {"no temperature", {QStringLiteral("temp")}, {},
            {{QStringLiteral("Temperature"), QStringLiteral("unknown")}},
            {QStringLiteral("temperatureCelsius"), QStringLiteral("temperatureFahrenheit")}},
        {"year only", {QStringLiteral("manufacture_month"), QStringLiteral("manufacture_day")}, {},
            {{QStringLiteral("Manufactured"), QStringLiteral("2022")},
                {QStringLiteral("Age"), QStringLiteral("unknown")}},
            {QStringLiteral("manufactureDate")}},
        {"year and month", {QStringLiteral("manufacture_day")}, {},
            {{QStringLiteral("Manufactured"), QStringLiteral("March 2022")}},
            {QStringLiteral("manufactureDate")}},
        {"no date",
            {QStringLiteral("manufacture_year"), QStringLiteral("manufacture_month"),
                QStringLiteral("manufacture_day")},
            {}, {{QStringLiteral("Manufactured"), QStringLiteral("unknown")}},
            {QStringLiteral("manufactureDate")}},
        {"no cycles or design capacity",
            {QStringLiteral("cycle_count"), QStringLiteral("charge_full_design")}, {},
            {{QStringLiteral("Cycles"), QStringLiteral("unknown")},
                {QStringLiteral("Design capacity"), QStringLiteral("unknown")},
                {QStringLiteral("Health"), QStringLiteral("unknown")}},
            {QStringLiteral("cycles"), QStringLiteral("maxCapacity"), QStringLiteral("health")}},
        {"no voltage", {QStringLiteral("voltage_now")}, {},
            {{QStringLiteral("Voltage"), QStringLiteral("unknown")},
                {QStringLiteral("Power"), QStringLiteral("unknown")}},
            {QStringLiteral("voltage"), QStringLiteral("powerUsageWatts")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case, so removals do not carry over to the next case.
        FakePowerSupply fake;
        fake.addLaptop();
        for (const QString &attribute : c.removed)
            fake.removeAttribute(QStringLiteral("BAT0"), attribute);
        const Outcome text = runAmpora({QStringLiteral("--status")});
        ASSERT_EQ(text.exitCode, 0) << qPrintable(text.err);
        for (auto row = c.rows.constBegin(); row != c.rows.constEnd(); ++row)
            EXPECT_EQ(valueOfRow(text.out, row.key()), row.value()) << qPrintable(text.out);

        const Outcome json = runAmpora({QStringLiteral("--status"), QStringLiteral("--json")});
        const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
        // The JSON always holds all 23 keys: a missing value is null, never an absent key.
        // chargeLevel stays a number in every case.
        EXPECT_EQ(object.size(), 23) << "no key is ever dropped";
        for (const QString &key : c.nullKeys) {
            EXPECT_TRUE(object.contains(key)) << qPrintable(key);
            EXPECT_TRUE(object.value(key).isNull()) << qPrintable(key);
        }
        EXPECT_TRUE(object.value(QStringLiteral("chargeLevel")).isDouble());
    }
}

// The history as a table a person reads: local dates, durations in hours
// and minutes, one row of totals.
TEST(CommandLine, HistoryTextIsOneAlignedTableWithTotals)
{
    using namespace HistoryFixtures;
    // The store goes where the program looks for it, <XDG_DATA_HOME>/Ampora/Ampora.sqlite. The
    // store object goes out of scope before the program runs.
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("xdg-data"));
    const APDateRange yesterday = APDateRange::dateRangeForDayWithOffset(1);
    // 10:00 on yesterday's local date; page 1 of the day history is yesterday.
    const double ten = seconds(yesterday.startDate()) + 10 * 3600;
    {
        APSnapshotStore store(
            dataHome + QStringLiteral("/Ampora/Ampora.sqlite"), APSnapshotStore::OpenMode::CreateIfMissing);
        ASSERT_TRUE(store.isOpen());
        // n+1 one-minute snapshots cover n minutes. So 10:00–10:30 is 30 min on battery,
        // 11:00–11:10 is 10 min charging, and 14:00–17:20 is 200 min full. That gives 1 h in each
        // of the 2–4 PM rows, 20 min at 5 PM, and a total of 240 min, which is "4 h 0 min".
        for (int i = 0; i <= 30; ++i)
            store.save(snapshot(ten + i * 60.0, State::OnBattery));
        for (int i = 0; i <= 10; ++i)
            store.save(snapshot(ten + 3600 + i * 60.0, State::Charging));
        for (int i = 0; i <= 200; ++i)
            store.save(snapshot(ten + 4 * 3600 + i * 60.0, State::Full));
    }
    const Outcome run = runAmpora(
        {QStringLiteral("--history"), QStringLiteral("day"), QStringLiteral("--page"), QStringLiteral("1")},
        {{QStringLiteral("XDG_DATA_HOME"), dataHome}});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A title, a header, 24 hourly rows, a separator and a totals row make 28 lines.
    ASSERT_GE(lines.size(), 28) << qPrintable(run.out);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("Day: "))) << qPrintable(lines[0]);
    // The title names the page kind and how far back the page is.
    EXPECT_TRUE(lines[0].contains(QLatin1String("(1 page back)"))) << qPrintable(lines[0]);

    const QString header = lines[1];
    for (const char *caption : {"On Battery", "Charging", "Fully Charged", "Total"})
        EXPECT_TRUE(header.contains(QLatin1String(caption))) << caption;
    // Every row ends where the header ends: one table, right-aligned figures.
    for (qsizetype i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), header.size()) << qPrintable(lines[i]);

    // simplified() collapses the padding between columns, so rows compare by content; a missing
    // row returns a placeholder that names it.
    auto row = [&lines](const QString &start) {
        for (const QString &line : lines)
            if (line.simplified().startsWith(start))
                return line.simplified();
        return QStringLiteral("<no row %1>").arg(start);
    };
    EXPECT_EQ(row(QStringLiteral("10:00 AM")), QStringLiteral("10:00 AM 30 min 0 min 0 min 30 min"));
    EXPECT_EQ(row(QStringLiteral("11:00 AM")), QStringLiteral("11:00 AM 0 min 10 min 0 min 10 min"));
    EXPECT_EQ(row(QStringLiteral("3:00 PM")), QStringLiteral("3:00 PM 0 min 0 min 1 h 0 min 1 h 0 min"));
    // The second-to-last line is the separator and the last is the totals row.
    EXPECT_TRUE(lines[lines.size() - 2].startsWith(QLatin1String("-----")));
    EXPECT_EQ(lines.last().simplified(), QStringLiteral("Total 30 min 10 min 3 h 20 min 4 h 0 min"));
    // Dates appear in local, readable form, never as ISO timestamps.
    EXPECT_FALSE(run.out.contains(QLatin1String("T10:00:00"))) << "no raw timestamps";
}

// Print-and-exit commands only look: nothing they meet is written, renamed
// or repaired.
TEST(CommandLine, CommandsChangeNoFile)
{
    FakePowerSupply fake;
    fake.addLaptop();
    // Separate config and data homes, so every file the commands could touch is inside these two
    // folders.
    const QString configHome = TestEnvironment::makeFolder(QStringLiteral("config"));
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("data"));
    const QString settingsPath = configHome + QStringLiteral("/Ampora/Ampora.conf");
    const QString storePath = dataHome + QStringLiteral("/Ampora/Ampora.sqlite");
    const QMap<QString, QString> environment {
        {QStringLiteral("XDG_CONFIG_HOME"), configHome}, {QStringLiteral("XDG_DATA_HOME"), dataHome}};

    // Three settings files. One asks for start at login, which must create no autostart entry. One
    // is 20 bytes of binary junk, given with an explicit length so the leading NULs are kept. One
    // is a notification group that defaults could extend.
    struct Case
    {
        const char *name;
        QByteArray settings;
    } cases[] = {
        {"start at login asked for", "[General]\nkUserDefaultsStartAtLogin=true\nShowInMenuBar=true\n"},
        {"a damaged settings file", QByteArray("\x00\x01\x02[[[\n=\xff\xfe garbage \n", 20)},
        {"notification settings the defaults would add to", "[Notifications]\nBattery\\Percent10=true\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestEnvironment::writeFile(settingsPath, c.settings));
        // A zero-byte store must stay zero bytes, with no companion files beside it.
        ASSERT_TRUE(TestEnvironment::writeFile(storePath, QByteArray()));
        // The folder listing from before the runs, so that any backup, lock or new file shows up
        // as a difference.
        const QStringList before = QDir(configHome + QStringLiteral("/Ampora")).entryList(QDir::Files);
        for (const QStringList &arguments :
            {QStringList {QStringLiteral("--status")},
                QStringList {QStringLiteral("--status"), QStringLiteral("--json")},
                QStringList {QStringLiteral("--history"), QStringLiteral("year")},
                QStringList {QStringLiteral("--history"), QStringLiteral("day"), QStringLiteral("--json")}}) {
            SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
            const Outcome run = runAmpora(arguments, environment);
            // Every command exits 0, even with damaged settings and an empty store.
            EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        }
        // The settings file must be byte-for-byte unchanged after all four commands.
        EXPECT_EQ(TestEnvironment::readFile(settingsPath), c.settings);
        EXPECT_EQ(QDir(configHome + QStringLiteral("/Ampora")).entryList(QDir::Files), before);
        EXPECT_FALSE(QFileInfo::exists(configHome + QStringLiteral("/autostart")));
        EXPECT_EQ(QFileInfo(storePath).size(), 0);
        EXPECT_EQ(QDir(dataHome + QStringLiteral("/Ampora")).entryList(QDir::Files),
            QStringList {QStringLiteral("Ampora.sqlite")});
    }
}

// The app's own options reach the app; the command line only refuses what
// neither understands.
TEST(CommandLineParse, DisplayOptionsStartTheApp)
{
    using Command = APCommandLine::Options::Command;
    // Parsed in-process. Qt's own options and --verbose leave the app to start, --help wins over
    // --status, the order of --json and --status does not matter, and a misspelt Qt option is
    // refused.
    struct Case
    {
        QStringList arguments;
        Command command;
    } cases[] = {
        {{}, Command::StartApp},
        {{QStringLiteral("-session"), QStringLiteral("1234abcd")}, Command::StartApp},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-reverse")}, Command::StartApp},
        {{QStringLiteral("--platform=offscreen")}, Command::StartApp},
        {{QStringLiteral("-style=Fusion")}, Command::StartApp},
        {{QStringLiteral("--verbose")}, Command::StartApp},
        {{QStringLiteral("--history=week"), QStringLiteral("--page=2")}, Command::History},
        {{QStringLiteral("--json"), QStringLiteral("--status")}, Command::Status},
        {{QStringLiteral("--status"), QStringLiteral("--help")}, Command::Help},
        {{QStringLiteral("-h")}, Command::Help},
        {{QStringLiteral("--sesion")}, Command::Invalid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // argv[0] is a full path; programName must be its last component, "ampora".
        const APCommandLine::Options options
            = APCommandLine::parse(QStringList {QStringLiteral("/usr/bin/ampora")} + c.arguments);
        // On a mismatch the parser's error text is printed.
        EXPECT_EQ(options.command, c.command) << qPrintable(options.error);
        EXPECT_EQ(options.programName, QStringLiteral("ampora"));
    }
    // The --option=value form fills historyKind and page.
    const APCommandLine::Options page = APCommandLine::parse(
        {QStringLiteral("ampora"), QStringLiteral("--history=week"), QStringLiteral("--page=2")});
    EXPECT_EQ(page.historyKind, QStringLiteral("week"));
    EXPECT_EQ(page.page, 2);
}

} // namespace

// Under a faked clock, as on the day itself: month pages step back by
// calendar months (February is reached from 31 March) and year pages by
// calendar years (31 December of a leap year does not show its year twice).
TEST(CommandLine, HistoryPagesStepByCalendarMonthsAndYears)
{
    // Skipped when the faketime tool is not installed.
    AMPORA_SKIP_WITHOUT_TOOL(TestTools::installed(QStringLiteral("faketime")), "faketime");
    // An adapter and no store are enough: the page label comes from the clock alone.
    FakePowerSupply fake;
    fake.addSupply(QStringLiteral("AC"), FakePowerSupply::adapter(true));
    const QString dataHome = TestEnvironment::makeFolder(QStringLiteral("no-store"));
    // faketime preloads its library ahead of everything; a sanitized build
    // is told that this is fine.
    QString asanOptions = qEnvironmentVariable("ASAN_OPTIONS");
    // Appended with ':' to any ASAN_OPTIONS already set, so existing settings are kept.
    asanOptions += (asanOptions.isEmpty() ? QString() : QStringLiteral(":"))
        + QStringLiteral("verify_asan_link_order=0");
    // labels holds the expected label of page 0, 1, … at the faked time now.
    struct Case
    {
        const char *now;
        const char *kind;
        QStringList labels; // pages 0, 1, …
    } cases[] = {
        {"2026-03-31 12:00:00", "month",
            {QStringLiteral("Mar 2026"), QStringLiteral("Feb 2026"), QStringLiteral("Jan 2026")}},
        {"2026-03-31 23:59:00", "month", {QStringLiteral("Mar 2026"), QStringLiteral("Feb 2026")}},
        {"2028-12-31 12:00:00", "year", {QStringLiteral("2028"), QStringLiteral("2027")}},
    };
    for (const Case &c : cases) {
        for (int page = 0; page < int(c.labels.size()); ++page) {
            SCOPED_TRACE(std::string(c.now) + " " + c.kind + " page " + std::to_string(page));
            // faketime is the program run. Its first argument is the time, then the app and its
            // arguments, so the app sees that time as the present.
            const Outcome run = runAmpora(
                {QLatin1String(c.now), appPath(), QStringLiteral("--history"), QLatin1String(c.kind),
                    QStringLiteral("--page"), QString::number(page), QStringLiteral("--json")},
                {{QStringLiteral("XDG_DATA_HOME"), dataHome}, {QStringLiteral("ASAN_OPTIONS"), asanOptions}},
                QStringLiteral("faketime"));
            ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
            // Holds the JSON of whichever page was asked for; its label must equal labels[page].
            const QJsonObject page0 = QJsonDocument::fromJson(run.out.toUtf8()).object();
            EXPECT_EQ(page0.value(QStringLiteral("label")).toString(), c.labels[page]);
        }
    }
}
