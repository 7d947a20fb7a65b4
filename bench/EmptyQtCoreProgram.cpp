// The yardstick for the command line: a Qt Core program that starts its
// application object, prints one line and exits.
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "{}\n";
    return 0;
}
