#pragma once

#include "APCommandLine.h"

#include <QString>
#include <QTextStream>
#include <QVariantMap>

class APBattery;
class MWPreferences;

// `ampora --status`: the battery's values and the panel text as rows for
// people to read, in the user's locale (dates through ICU).
class APStatusTextCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);

    // The rows of one battery model under the given settings. `properties`
    // is the battery controller's table the model was read from: a value it
    // lacks is "unknown", not 0.
    static QString statusText(
        APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences);
};
