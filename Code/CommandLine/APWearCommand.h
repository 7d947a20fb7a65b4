#pragma once

#include "APCommandLine.h"

#include <QTextStream>

struct APWearReport;

// `ampora --wear [--json|--csv]`: the current battery's health month by
// month and when it is expected to reach the replacement threshold. Reads
// the store but never creates or changes one.
class APWearCommand
{
public:
    enum class Format { Text, Json, Csv };

    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
    static void print(const APWearReport &report, Format format, QTextStream &out);
};
