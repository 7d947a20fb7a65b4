#pragma once

#include <QString>
#include <QTextStream>

// `Ampora --history day|week|month|year [--page N] [--json]`: one page of
// the power history as the history window computes it. Reads the store but
// never creates one: without a store the page is printed with every bucket
// at 0.
class APHistoryCommand
{
public:
    static int run(const QString &kind, int page, bool json, QTextStream &out, QTextStream &err);
};
