#include "TestTools.h"

#include <QStandardPaths>

namespace TestTools {
bool required()
{
    return qEnvironmentVariable("AMPORA_REQUIRE_TEST_TOOLS") == QLatin1String("1");
}

bool installed(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

std::string missingMessage(const std::string &tool)
{
    if (required())
        return tool + " is missing, and AMPORA_REQUIRE_TEST_TOOLS=1 makes that a failure"
            + " (tools/deps.sh test installs it)";
    return tool + " is missing, so this test is skipped (tools/deps.sh test installs it)";
}
} // namespace TestTools
