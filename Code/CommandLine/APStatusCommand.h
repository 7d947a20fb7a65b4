#pragma once

#include "APCommandLine.h"

#include "APBattery.h"
#include "MWPreferences.h"

#include <QJsonObject>
#include <QTextStream>
#include <QVariantMap>
#include <memory>
#include <optional>

// `ampora --status --json` and `ampora --status --waybar [--follow]`: the
// battery's values and the panel text, from one look at the power supply,
// for scripts and status bars (the plain form for people is
// APStatusTextCommand). Status bars start these every few seconds, so they
// run in the `ampora` program itself, which loads Qt Core and nothing else:
// no ICU date formats, no store, no property lists.
class APStatusCommand
{
public:
    // --json or --waybar [--follow].
    static int run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);
    // The options when the arguments are exactly one of the forms above (and
    // --verbose); none for anything else, which the whole command line
    // handles, errors included.
    static std::optional<APCommandLine::Options> barForm(int argc, char *argv[]);
    // --waybar --follow: runs until a quit signal or until nobody reads.
    static int follow(const APCommandLine::Options &options, QTextStream &out, QTextStream &err);

    // The values of one battery model under the given settings.
    // `properties` is the battery controller's table the model was read
    // from: a value it lacks is unknown (null, "unknown"), not 0.
    static QJsonObject statusObject(
        APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences);

    // One look at the battery under the user's settings: the model, and the
    // battery controller's table it was read from. None (after a line on
    // `err`) when AMPORA_POWER_SUPPLY_DIR names no power supply.
    struct Look
    {
        std::unique_ptr<MWPreferences> preferences;
        QVariantMap properties;
        std::unique_ptr<APBattery> battery;
    };
    static std::optional<Look> lookOnce(const APCommandLine::Options &options, QTextStream &err);
};
