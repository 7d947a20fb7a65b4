/*
 * Implements the checks behind AMPORA_SKIP_WITHOUT_TOOL: finding programs and python modules, and
 * wording the skip or failure message.
 */
#include "TestTools.h"

#include <QProcess>
#include <QStandardPaths>

namespace TestTools {
bool required()
{
    // Only the exact value 1 makes tools required; any other value, or none, lets the tests skip.
    return qEnvironmentVariable("AMPORA_REQUIRE_TEST_TOOLS") == QLatin1String("1");
}

bool installed(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool pythonModule(const QString &module)
{
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    // False when the interpreter is missing, crashes, runs past 30 seconds or fails the import.
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit
        && python.exitCode() == 0;
}

std::string missingMessage(const std::string &tool)
{
    if (required())
        return tool + " is missing, and AMPORA_REQUIRE_TEST_TOOLS=1 makes that a failure"
            + " (tools/deps.sh test installs it)";
    return tool + " is missing, so this test is skipped (tools/deps.sh test installs it)";
}
} // namespace TestTools
