/*
 * Sets the charge limit of the batteries that support one and reports what it did. The power
 * sources are read once from the default scanner root. With no such battery, or with no current
 * limit, it fails with exit status 1. Otherwise it passes the battery names, the end threshold and
 * an optional start threshold to PLChargeLimit::applyAndWait and prints either the failure message
 * or the new setting.
 */
#include "APChargeLimitCommand.h"

#include "APBattery.h"
#include "APBatteryCare.h"
#include "PLChargeLimit.h"
#include "PLPowerSourcesOnce.h"
#include "PLPowerSupplyScanner.h"

int APChargeLimitCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    APBattery battery(std::make_unique<PLPowerSourcesOnce>(PLPowerSupplyScanner::defaultRoot()));
    const QStringList names = battery.chargeLimitBatteries();
    if (names.isEmpty() || !battery.chargeLimit()) {
        err << options.programName << ": this computer's battery has no charge limit that can be set\n";
        return APCommandLine::exitFailure;
    }
    // Any value at or above kNoLimit means the limit is switched off rather than set.
    const int end = options.chargeLimit;
    // Off means charging whenever the charge is below full: a start
    // threshold left behind would still hold it back.
    const std::optional<int> start
        = end >= APBatteryCare::kNoLimit && battery.chargeLimitStart() ? std::optional(0) : std::nullopt;
    // Flushes what is already written before the blocking applyAndWait, so it shows before the
    // wait and before any message that follows.
    out.flush();
    const PLChargeLimit::Outcome outcome = PLChargeLimit::applyAndWait(names, end, start);
    if (!outcome.succeeded()) {
        err << options.programName << ": " << outcome.message << '\n';
        return APCommandLine::exitFailure;
    }
    // Several batteries are named in one sentence, joined by ", ", for example "BAT0, BAT1 stops
    // charging at 80%."
    if (end >= APBatteryCare::kNoLimit)
        out << QStringLiteral("%1 charges to full: the charge limit is off.\n")
                   .arg(names.join(QStringLiteral(", ")));
    else
        out << QStringLiteral("%1 stops charging at %2%.\n").arg(names.join(QStringLiteral(", "))).arg(end);
    return APCommandLine::exitSuccess;
}
