#pragma once

#include <QString>
#include <gtest/gtest.h>
#include <string>

// The programs and packages the tests run against; `tools/deps.sh test`
// installs them all. On a developer's machine a test whose tool is missing
// skips; with AMPORA_REQUIRE_TEST_TOOLS=1 (as CI runs) it fails instead, so a
// missing tool never passes for a green run.
namespace TestTools {
bool required();
// The program is on the PATH.
bool installed(const QString &program);
// The system's python3 can import the module (python3-pyatspi, python3-dbus, …).
bool pythonModule(const QString &module);
std::string missingMessage(const std::string &tool);
} // namespace TestTools

// AMPORA_SKIP_WITHOUT_TOOL(available, "trayer");
// Skips the test (or fails it, where tools are required) unless `available`
// holds. For missing tools only: a test that needs rights or a machine the
// suite cannot count on is opt-in and says so itself.
#define AMPORA_SKIP_WITHOUT_TOOL(available, tool)                                                            \
    switch (0)                                                                                               \
    case 0:                                                                                                  \
    default:                                                                                                 \
        if (available) {                                                                                     \
        } else if (TestTools::required())                                                                    \
            FAIL() << TestTools::missingMessage(tool);                                                       \
        else                                                                                                 \
            GTEST_SKIP() << TestTools::missingMessage(tool)
