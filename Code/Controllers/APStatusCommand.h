#pragma once

#include <QTextStream>

// `Ampora --status [--json]`: the battery's values and the panel text.
class APStatusCommand
{
public:
    static int run(bool json, QTextStream &out, QTextStream &err);
};
