#include "APStatusCommand.h"

int APStatusCommand::run(bool, QTextStream &, QTextStream &err)
{
    err << "Ampora: --status is not available in this build\n";
    return 1;
}
