#pragma once

#include <QString>
#include <QTextStream>

// `Ampora --history day|week|month|year [--page N] [--json]`.
class APHistoryCommand
{
public:
    static int run(const QString &kind, int page, bool json, QTextStream &out, QTextStream &err);
};
