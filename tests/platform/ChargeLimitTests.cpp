/*
 * Tests how the charge-limit class turns the end of a helper run into a result and a message for
 * the user, how it builds the command line, and how it runs the helper once per battery. outcomeOf
 * maps the process error, exit status, exit code and standard error: 0 is applied, 126 and 127 are
 * not authorized, 2 is no such battery, 3 is unsupported, 4 is failed with the helper's own text,
 * and a crash is failed. program and arguments choose pkexec with an absolute helper path, unless
 * AMPORA_CHARGE_LIMIT_HELPER names another program, which then gets only the battery and the
 * limits. apply works through the batteries in order, stops at the first refusal, and emits
 * finished once per request.
 */
#include "PLChargeLimit.h"
#include "PollUntil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// How the app starts the privileged helper and what it tells the user when
// pkexec or the helper says no.
namespace {
using Result = PLChargeLimit::Result;

TEST(ChargeLimit, EveryEndOfTheHelperBecomesAMessage)
{
    const struct
    {
        QProcess::ProcessError error;
        QProcess::ExitStatus status;
        int exitCode;
        const char *errorOutput;
        Result result;
        const char *message;
    } cases[] = {
        {QProcess::UnknownError, QProcess::NormalExit, 0, "", Result::Applied, ""},
        {QProcess::UnknownError, QProcess::NormalExit, 126,
            "Error executing command as another user: Request dismissed", Result::NotAuthorized,
            "The charge limit was not changed: the system did not authorize it."},
        {QProcess::UnknownError, QProcess::NormalExit, 127,
            "Error executing command as another user: Not authorized", Result::NotAuthorized,
            "The charge limit was not changed: the system did not authorize it."},
        {QProcess::UnknownError, QProcess::NormalExit, 2, "ampora-charge-limit: no power supply named BAT9\n",
            Result::NoSuchBattery, "The charge limit could not be set: no power supply named BAT9."},
        {QProcess::UnknownError, QProcess::NormalExit, 3, "ampora-charge-limit: BAT0 has no charge limit",
            Result::Unsupported, "This battery has no charge limit that can be set."},
        {QProcess::UnknownError, QProcess::NormalExit, 4,
            "ampora-charge-limit: the kernel refused 80 for BAT0/charge_control_end_threshold: Invalid "
            "argument",
            Result::Failed,
            "The charge limit could not be set: the kernel refused 80 for BAT0/charge_control_end_threshold: "
            "Invalid argument."},
        {QProcess::UnknownError, QProcess::CrashExit, 0, "", Result::Failed,
            "The charge limit could not be set: the helper stopped unexpectedly."},
    };
    // Cleared so no helper setting from the environment reaches these cases.
    qunsetenv("AMPORA_CHARGE_LIMIT_HELPER");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exitCode);
        const PLChargeLimit::Outcome outcome
            = PLChargeLimit::outcomeOf(c.error, c.status, c.exitCode, QString::fromUtf8(c.errorOutput));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
    // A process that failed to start, exit code -1, is reported as pkexec missing rather than read
    // by its exit code.
    const PLChargeLimit::Outcome missing
        = PLChargeLimit::outcomeOf(QProcess::FailedToStart, QProcess::NormalExit, -1, QString());
    EXPECT_EQ(missing.message, QStringLiteral("The charge limit could not be set: pkexec is not installed."));
}

TEST(ChargeLimit, PkexecStartsTheHelperBesideTheAppAndAStandInRunsAsTheUser)
{
    qunsetenv("AMPORA_CHARGE_LIMIT_HELPER");
    EXPECT_EQ(PLChargeLimit::program(), QStringLiteral("pkexec"));
    // Under pkexec the helper's absolute path comes first, then the battery name and the limit as
    // text.
    const QStringList arguments = PLChargeLimit::arguments(QStringLiteral("BAT0"), 80);
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_TRUE(QFileInfo(arguments[0]).isAbsolute()) << "pkexec takes absolute paths only";
    EXPECT_TRUE(arguments[0].endsWith(QLatin1String("/ampora/ampora-charge-limit")));
    EXPECT_EQ(arguments.mid(1), (QStringList {QStringLiteral("BAT0"), QStringLiteral("80")}));

    // With the variable set, the named program is run directly, with no helper path among the
    // arguments; a third number is passed on as given.
    qputenv("AMPORA_CHARGE_LIMIT_HELPER", "/tmp/recorder");
    EXPECT_EQ(PLChargeLimit::program(), QStringLiteral("/tmp/recorder"));
    EXPECT_EQ(PLChargeLimit::arguments(QStringLiteral("BAT1"), 100, 0),
        (QStringList {QStringLiteral("BAT1"), QStringLiteral("100"), QStringLiteral("0")}));
    qunsetenv("AMPORA_CHARGE_LIMIT_HELPER");
}
} // namespace

namespace {
// Every battery that has a limit gets it, one helper run each; the first
// refusal ends the request and is what the user hears.
TEST(ChargeLimit, EachBatteryInTurnAndTheFirstFailureIsReported)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString record = scratch.filePath(QStringLiteral("runs"));
    const QString standIn = scratch.filePath(QStringLiteral("helper"));
    {
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script appends its arguments to the record file and refuses BAT9 the way the helper
        // does, with exit 2 and its message on stderr, so the order of runs and the early stop can
        // be read back.
        script.write(QStringLiteral(
            "#!/bin/sh\necho \"$*\" >> '%1'\n"
            "[ \"$1\" = BAT9 ] && { echo 'ampora-charge-limit: no power supply named BAT9' >&2; "
            "exit 2; }\nexit 0\n")
                         .arg(record)
                         .toUtf8());
        // Without the owner's execute bit the process would fail to start.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("AMPORA_CHARGE_LIMIT_HELPER", standIn.toLocal8Bit());
    PLChargeLimit limit;
    QList<PLChargeLimit::Outcome> outcomes;
    QObject::connect(&limit, &PLChargeLimit::finished, &limit,
        [&outcomes](const PLChargeLimit::Outcome &outcome) { outcomes.append(outcome); });
    // An absent record file reads as an empty string, meaning no run.
    const auto runs = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    limit.apply({QStringLiteral("BAT0"), QStringLiteral("BAT1")}, 80);
    // finished arrives once, after both batteries have been run.
    ASSERT_TRUE(pollUntil([&] { return !outcomes.isEmpty(); }));
    EXPECT_EQ(runs(), QStringLiteral("BAT0 80\nBAT1 80\n"));
    EXPECT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes[0].succeeded());

    // Removing the record lets the second request's runs be read on their own.
    QFile::remove(record);
    outcomes.clear();
    limit.apply({QStringLiteral("BAT9"), QStringLiteral("BAT1")}, 100, 0);
    // Also waits for isBusy to clear, so any run started after the refusal would have reached the
    // record.
    ASSERT_TRUE(pollUntil([&] { return !outcomes.isEmpty() && !limit.isBusy(); }));
    EXPECT_EQ(runs(), QStringLiteral("BAT9 100 0\n")) << "nothing more after a refusal";
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes[0].result, Result::NoSuchBattery);
    EXPECT_EQ(outcomes[0].message,
        QStringLiteral("The charge limit could not be set: no power supply named BAT9."));
    qunsetenv("AMPORA_CHARGE_LIMIT_HELPER");
}
} // namespace
