/*
 * Runs the charge-limit helper once per battery, in turn. It works either asynchronously, with one
 * QProcess at a time, or blocking for the command line. apply() records the newest request in
 * m_pending; startNext() promotes it to m_current and starts a process for its first battery.
 * processEnded() maps the process's end to an Outcome, then reports it, drops a request that a
 * newer one replaced, or goes on with the next battery. m_process is set only while a helper runs.
 */
#include "PLChargeLimit.h"

#include "PLBundle.h"
#include "PLLogCategories.h"

namespace {
// pkexec's own ends: the user dismissed the dialog or polkit said no (126),
// or no authorisation could be had at all (127).
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;
// The helper's ends (see ACLThresholdWriter).
constexpr int kHelperBadArguments = 1;
constexpr int kHelperNoSuchBattery = 2;
constexpr int kHelperUnsupported = 3;

// A non-empty value means that program runs directly, without pkexec and without the helper's path
// as its first argument.
QString standIn()
{
    return qEnvironmentVariable("AMPORA_CHARGE_LIMIT_HELPER");
}

// The helper's message without its program name, for a sentence of ours.
QString helperMessage(const QString &errorOutput)
{
    // For "ampora-charge-limit: no such battery BAT9" followed by more lines, this gives "no such
    // battery BAT9". The last occurrence of the prefix is used, and only the first line after it
    // is kept.
    QString text = errorOutput.trimmed();
    const QString prefix = QStringLiteral("ampora-charge-limit: ");
    const qsizetype at = text.lastIndexOf(prefix);
    if (at >= 0)
        text = text.mid(at + prefix.size());
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}
} // namespace

PLChargeLimit::~PLChargeLimit()
{
    // An authorisation dialog still open belongs to pkexec, which goes with us.
    if (m_process) {
        // Disconnecting first keeps processEnded from running on a half-destroyed object when the
        // kill makes the process finish. The wait is capped at one second.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString PLChargeLimit::program()
{
    const QString custom = standIn();
    return custom.isEmpty() ? QStringLiteral("pkexec") : custom;
}

QStringList PLChargeLimit::arguments(const QString &battery, int end, std::optional<int> start)
{
    QStringList arguments;
    if (standIn().isEmpty())
        arguments << PLBundle::chargeLimitExecutablePath(PLBundle::runningPrefix());
    arguments << battery << QString::number(end);
    if (start)
        arguments << QString::number(*start);
    return arguments;
}

PLChargeLimit::Outcome PLChargeLimit::outcomeOf(
    QProcess::ProcessError error, QProcess::ExitStatus status, int exitCode, const QString &errorOutput)
{
    // A process that never started has no exit code to read, so this case is decided first.
    if (error == QProcess::FailedToStart)
        return {Result::Failed,
            standIn().isEmpty()
                ? QStringLiteral("The charge limit could not be set: pkexec is not installed.")
                : QStringLiteral("The charge limit could not be set: %1 did not start.").arg(program())};
    // After a crash or kill the exit code means nothing, so it is not looked at.
    if (status != QProcess::NormalExit)
        return {Result::Failed,
            QStringLiteral("The charge limit could not be set: the helper stopped unexpectedly.")};
    const QString detail = helperMessage(errorOutput);
    switch (exitCode) {
    case 0:
        return {Result::Applied, QString()};
    case kPkexecDismissed:
    case kPkexecNotAuthorized:
        return {Result::NotAuthorized,
            QStringLiteral("The charge limit was not changed: the system did not authorize it.")};
    case kHelperNoSuchBattery:
        return {Result::NoSuchBattery, QStringLiteral("The charge limit could not be set: %1.").arg(detail)};
    case kHelperUnsupported:
        return {Result::Unsupported, QStringLiteral("This battery has no charge limit that can be set.")};
    // Bad arguments and any unknown code share the generic message, with the helper's own first
    // line added when it wrote one.
    case kHelperBadArguments:
    default:
        return {Result::Failed,
            detail.isEmpty() ? QStringLiteral("The charge limit could not be set.")
                             : QStringLiteral("The charge limit could not be set: %1.").arg(detail)};
    }
}

void PLChargeLimit::apply(const QStringList &batteries, int end, std::optional<int> start)
{
    // Only the newest wish counts: one still waiting is replaced.
    m_pending = Request {batteries, end, start};
    // While a helper runs, the request only waits in m_pending; processEnded picks it up.
    if (!m_process)
        startNext();
}

void PLChargeLimit::startNext()
{
    // A pending request replaces the one in progress. With none pending, m_current carries on with
    // its remaining batteries.
    if (m_pending)
        m_current = std::exchange(m_pending, std::nullopt);
    if (!m_current)
        return;
    // An empty battery list reports Unsupported at once, and nothing is started.
    if (m_current->batteries.isEmpty()) {
        m_current.reset();
        Q_EMIT finished(
            {Result::Unsupported, QStringLiteral("This battery has no charge limit that can be set.")});
        return;
    }
    const QString battery = m_current->batteries.takeFirst();
    auto *process = new QProcess(this);
    m_process = process;
    // Standard input is the null device, so the child reads end-of-file rather than anything of
    // ours.
    process->setStandardInputFile(QProcess::nullDevice());
    qCInfo(lcBattery).noquote()
        << QStringLiteral("Setting the charge limit of %1 to %2%").arg(battery).arg(m_current->end);
    // A process that ran emits finished, even after a crash (with CrashExit). One that failed to
    // start emits only errorOccurred, so that single error is forwarded here and every other error
    // is left to finished.
    connect(process, &QProcess::finished, this,
        [this, process] { processEnded(process, QProcess::UnknownError); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded(process, error);
    });
    process->start(program(), arguments(battery, m_current->end, m_current->start));
}

void PLChargeLimit::processEnded(QProcess *process, QProcess::ProcessError error)
{
    // Ignores a signal from any process other than the one in m_process, so each run is handled
    // once.
    if (m_process != process)
        return;
    m_process = nullptr;
    // Uses deleteLater because this runs inside the process's own signal, and its exit status and
    // standard error are still read just below.
    process->deleteLater();
    const Outcome outcome = outcomeOf(error, process->exitStatus(), process->exitCode(),
        QString::fromLocal8Bit(process->readAllStandardError()));
    // Trace for batteries A and B: A succeeds with nothing pending and B left, so control falls
    // through to startNext(), which starts B. B then succeeds with the list empty, so
    // finished(Applied) is emitted and nothing more starts.
    if (!outcome.succeeded()) {
        qCWarning(lcBattery).noquote() << outcome.message;
        m_current.reset();
        Q_EMIT finished(outcome);
    } else if (m_pending) {
        // Superseded: the newer request sets every battery afresh.
        m_current.reset();
    } else if (m_current && m_current->batteries.isEmpty()) {
        // The whole request is done, so the current request is cleared before reporting and
        // nothing is started.
        m_current.reset();
        Q_EMIT finished(outcome);
        return;
    }
    // After a failure this starts any request that arrived meanwhile; after a replaced success it
    // starts the newer request.
    startNext();
}

PLChargeLimit::Outcome PLChargeLimit::applyAndWait(
    const QStringList &batteries, int end, std::optional<int> start)
{
    if (batteries.isEmpty())
        return {Result::Unsupported, QStringLiteral("This battery has no charge limit that can be set.")};
    for (const QString &battery : batteries) {
        QProcess process;
        // pkexec asks for a password on the terminal when no agent runs.
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
        // Each battery blocks the caller until its helper ends.
        process.start(program(), arguments(battery, end, start));
        // A timeout of -1 waits without limit, for as long as the password prompt takes.
        if (!process.waitForStarted(-1))
            return outcomeOf(QProcess::FailedToStart, QProcess::NormalExit, -1, QString());
        process.waitForFinished(-1);
        const Outcome outcome = outcomeOf(QProcess::UnknownError, process.exitStatus(), process.exitCode(),
            QString::fromLocal8Bit(process.readAllStandardError()));
        // Stops at the first failure; batteries already done keep their new limit.
        if (!outcome.succeeded())
            return outcome;
    }
    return {Result::Applied, QString()};
}

#include "moc_PLChargeLimit.cpp"
