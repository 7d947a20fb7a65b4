#pragma once

#include "TestEnvironment.h"

#include <QString>
#include <gtest/gtest.h>

// Every test program runs inside a Qt application object (offscreen unless
// the test says otherwise) with a private home, config and data folder. The
// programs for code that needs no display run in a QCoreApplication, so they
// cannot lean on a widget or a screen without linking them on purpose.
template <class Application> int runTestProgram(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::installPrivateHome();
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Ampora"));
    return RUN_ALL_TESTS();
}
