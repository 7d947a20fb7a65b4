#pragma once

#include "APCommandLine.h"

#include <QJsonObject>
#include <QTextStream>
#include <QVariantMap>

class APBattery;
class MWPreferences;

// `ampora --status [--json | --waybar [--follow]]`: the battery's values and the panel text,
// from one look at the power supply.
class APStatusCommand
{
public:
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
    // --waybar --follow: runs until a quit signal or until nobody reads.
    static int follow(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);

    // The values of one battery model under the given settings.
    // `properties` is the battery controller's table the model was read
    // from: a value it lacks is unknown (null, "unknown"), not 0.
    static QJsonObject statusObject(
        APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences);
    static QString statusText(
        APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences);
};
