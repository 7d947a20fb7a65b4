/*
 * Entry point for test programs that use widgets; it runs the suite under a QApplication.
 */
#include "TestMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    return runTestProgram<QApplication>(argc, argv);
}
