/*
 * Entry point for test programs that need no display; it runs the suite under a QCoreApplication.
 */
#include "TestMain.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    return runTestProgram<QCoreApplication>(argc, argv);
}
