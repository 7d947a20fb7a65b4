#pragma once

#include "APCommandLine.h"

#include <QTextStream>

// `ampora --history day|week|month|year [--page N] [--json|--csv]`: one page of
// the power history as the history window computes it. Reads the store but
// never creates or changes one: without a store the page is printed with
// every bucket at 0.
class APHistoryCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
};
