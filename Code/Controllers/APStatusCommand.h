#pragma once

#include <QJsonObject>
#include <QTextStream>

class APBattery;
class MWPreferences;

// `Ampora --status [--json]`: the battery's values and the panel text.
class APStatusCommand
{
public:
    static int run(bool json, QTextStream &out, QTextStream &err);

    // The values of one battery model under the given settings.
    static QJsonObject statusObject(APBattery *battery, const MWPreferences *preferences);
    static QString statusText(APBattery *battery, const MWPreferences *preferences);
};
