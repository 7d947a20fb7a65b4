#include "APHistoryCommand.h"

int APHistoryCommand::run(const QString &, int, bool, QTextStream &, QTextStream &err)
{
    err << "Ampora: --history is not available in this build\n";
    return 1;
}
