#pragma once

#include "APCommandLine.h"

#include <QTextStream>

// `ampora --history charge [--span day|week] [--page N] [--json|--csv]`: the
// charge level of the last 24 hours or 7 days, the points that the history
// window's "Charge" page draws, with the gaps where nothing was recorded.
// Reads the store but never creates or changes one.
class APChargeCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
};
