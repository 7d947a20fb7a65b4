#pragma once

#include "APCommandLine.h"

#include <QTextStream>

// `ampora --charge-limit N|off`: sets the firmware's charge limit of the
// computer's battery through the privileged helper, then exits: 0 when set,
// 1 with the reason when the battery has no limit or the system refused.
class APChargeLimitCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
};
