#include "TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs inside a Qt application object (offscreen unless
// the test says otherwise) with a private home, config and data folder.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment::installPrivateHome();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ampora"));
    return RUN_ALL_TESTS();
}
