#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// Sets the battery's charge limit through the privileged helper
// (libexec/ampora/ampora-charge-limit), started with pkexec so that polkit
// decides who may. The helper checks every argument itself; this side only
// builds the command and turns its end into a message for the user.
//
// AMPORA_CHARGE_LIMIT_HELPER names another program to start instead, as
// the user and without pkexec (a stand-in for tests). It grants nothing:
// that program runs with the caller's own rights.
class PLChargeLimit : public QObject
{
    Q_OBJECT
public:
    enum class Result { Applied, NotAuthorized, NoSuchBattery, Unsupported, Failed };
    struct Outcome
    {
        Result result = Result::Failed;
        // For the user: what went wrong, or what was set.
        QString message;
        bool succeeded() const { return result == Result::Applied; }
    };

    using QObject::QObject;
    ~PLChargeLimit() override;

    // The program and its arguments for a limit of `end` percent on
    // `battery` (100 removes it), with a start threshold when given.
    static QString program();
    static QStringList arguments(const QString &battery, int end, std::optional<int> start = std::nullopt);
    // What the helper's (or pkexec's) end means.
    static Outcome outcomeOf(
        QProcess::ProcessError error, QProcess::ExitStatus status, int exitCode, const QString &errorOutput);

    // Starts the helper once for each battery, one after the other;
    // finished() reports the first failure, or success once all are set. A
    // request made while one runs replaces what is left of it.
    void apply(const QStringList &batteries, int end, std::optional<int> start = std::nullopt);
    bool isBusy() const { return m_process != nullptr; }
    // For the command line: runs the helper for each battery and waits for
    // it, with the terminal at hand for pkexec's own password prompt.
    static Outcome applyAndWait(
        const QStringList &batteries, int end, std::optional<int> start = std::nullopt);

Q_SIGNALS:
    void finished(const PLChargeLimit::Outcome &outcome);

private:
    struct Request
    {
        QStringList batteries; // those still to be set
        int end = 100;
        std::optional<int> start;
    };
    void startNext();
    void processEnded(QProcess *process, QProcess::ProcessError error);

    QProcess *m_process = nullptr;
    std::optional<Request> m_current;
    std::optional<Request> m_pending;
};
