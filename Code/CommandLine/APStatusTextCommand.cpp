/*
 * Builds the plain-text report for `--status`. Each row pairs a label with a figure, and a figure
 * whose key is missing from the controller's property table prints as "unknown" rather than as the
 * model's default. statusText gathers the fixed rows and, when there are several batteries, adds a
 * summary line for each one. It then pads every label to the widest label plus two spaces so the
 * values line up. run asks APStatusCommand for one look at the battery, its properties and the
 * settings, then prints the report or fails with no output.
 */
#include "APStatusTextCommand.h"

#include "APBattery.h"
#include "APCommandLineFormat.h"
#include "APKnownProperties.h"
#include "APMenuBarTitleText.h"
#include "APStatusCommand.h"
#include "MWPreferences.h"
#include "PLPowerSources.h"

#include <unicode/smpdtfmt.h>

namespace Keys = PLPowerSourceKeys;
using Format = APCommandLineFormat;
using Known = APKnownProperties;

namespace {
// The one word printed for any figure the battery did not report.
const QString kUnknown = QStringLiteral("unknown");

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The unlimited marker is checked before the negative test. Any other negative figure means the
// estimate is still being worked out.
QString timeRemainingText(double seconds)
{
    if (seconds == PLTimeRemainingUnlimited)
        return QStringLiteral("unlimited (on external power)");
    if (seconds < 0)
        return QStringLiteral("calculating");
    return Format::duration(seconds);
}

// The caller formats the figure even when it is unknown; only the flag decides whether it is
// shown. For example, (true, "3500", "mAh") gives "3500 mAh" and (false, "0", "mAh") gives
// "unknown".
QString withUnit(bool known, const QString &figure, const QString &unit)
{
    return known ? figure + QLatin1Char(' ') + unit : kUnknown;
}

// As precise as the battery tells: "Mar 14, 2022", "March 2022", "2022".
QString manufactureText(const APBattery &battery, const Known &known)
{
    QString skeleton;
    QDate date;
    // A full manufacture date wins. Otherwise a registry year and month give the first day of that
    // month, shown without a day. A year alone is printed as a bare number.
    if (battery.manufactureDate().isValid()) {
        skeleton = QStringLiteral("yMMMd");
        date = battery.manufactureDate().date();
    } else if (known.has(Keys::registryManufactureYear) && known.has(Keys::registryManufactureMonth)) {
        skeleton = QStringLiteral("yMMMM");
        date = QDate(int(known.value(Keys::registryManufactureYear)),
            int(known.value(Keys::registryManufactureMonth)), 1);
    } else if (known.has(Keys::registryManufactureYear)) {
        return QString::number(known.value(Keys::registryManufactureYear));
    }
    // This is reached with an invalid date when no branch matched, or when the registry holds an
    // impossible month such as 13.
    if (!date.isValid())
        return kUnknown;
    // Noon keeps the day whatever the zone's offset.
    const std::unique_ptr<icu::SimpleDateFormat> formatter = Format::dateFormatter(skeleton);
    return Format::date(*formatter, QDateTime(date, QTime(12, 0)));
}

// "57%, discharging, health 90%, 312 cycles, 13.68 W".
QString batteryLine(const APSystemBattery &b)
{
    QStringList parts;
    // Charge and health are fractions, so a charge of 0.57 prints as "57%".
    parts << (b.chargeLevel ? Format::number(*b.chargeLevel * 100.0, 0) + QLatin1Char('%') : kUnknown);
    // Charging is tested first, then fully charged. A negative amperage means discharging, and a
    // missing or non-negative amperage counts as idle.
    parts << (b.isCharging                  ? QStringLiteral("charging")
            : b.isFullyCharged              ? QStringLiteral("fully charged")
            : b.amperage && *b.amperage < 0 ? QStringLiteral("discharging")
                                            : QStringLiteral("idle"));
    // Health, cycles and power appear only when that battery reports them, so the summary lines of
    // different batteries can have different parts.
    if (b.health)
        parts << QStringLiteral("health ") + Format::number(*b.health * 100.0, 0) + QLatin1Char('%');
    if (b.cycles)
        parts << Format::number(double(*b.cycles), 0) + QStringLiteral(" cycles");
    if (const std::optional<double> watts = b.powerUsageWatts())
        parts << Format::number(*watts, 2) + QStringLiteral(" W");
    return parts.join(QStringLiteral(", "));
}

APMenuBarTitleText titleFor(const APBattery &battery, const MWPreferences &preferences)
{
    return APMenuBarTitleText::fromInputs(APMenuBarTitleInputs::current(battery, preferences));
}
} // namespace

QString APStatusTextCommand::statusText(
    APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences)
{
    // Without a battery the report is this single sentence and has no rows.
    if (!battery->hasBatteryInstalled())
        return QStringLiteral("No battery installed.\n");

    const Known known(properties);
    const APMenuBarTitleText title = titleFor(*battery, *preferences);
    const QString age = battery->ageTimeString();
    // An empty panel text shows as "(none)". A red title gets " (red)" appended, for example "57%
    // (red)".
    QString titleText = title.text.isEmpty() ? QStringLiteral("(none)") : title.text;
    if (title.isRed)
        titleText += QStringLiteral(" (red)");
    const QString mAh = QStringLiteral("mAh");
    // Each capacity row is known only when its own registry key is present. The value is printed
    // with no decimals.
    auto charge = [&](const QString &key, quint64 value) {
        return withUnit(known.has(key), Format::number(double(value), 0), mAh);
    };
    const bool healthKnown = battery->hasHealth();
    // Both scales share the one temperature key and are printed to one decimal.
    const QString temperature = known.has(Keys::registryTemperature)
        ? QStringLiteral("%1 °C / %2 °F")
              .arg(Format::number(battery->temperatureCelsius(), 1),
                  Format::number(battery->temperatureFahrenheit(), 1))
        : kUnknown;

    // The list order is the print order. Power counts as known only when both amperage and voltage
    // are present. Voltage is divided by 1000 for volts, so 12340 prints as "12.34 V". "Time to
    // full" says "not charging" before it looks at the estimate.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Charge"),
            battery->hasChargeLevel() ? Format::number(battery->chargeLevel() * 100.0, 0) + QLatin1Char('%')
                                      : kUnknown},
        {QStringLiteral("Health"),
            healthKnown ? Format::number(battery->health() * 100.0, 0) + QLatin1Char('%') : kUnknown},
        {QStringLiteral("Charging"), yesNo(battery->isCharging())},
        {QStringLiteral("Fully charged"), yesNo(battery->isFullyCharged())},
        {QStringLiteral("On external power"), yesNo(battery->isConnectedToPowerSource())},
        {QStringLiteral("Time remaining"), timeRemainingText(battery->timeRemainingEstimate())},
        {QStringLiteral("Time to full"),
            !battery->isCharging()          ? QStringLiteral("not charging")
                : battery->timeToFull() < 0 ? QStringLiteral("calculating")
                                            : Format::duration(battery->timeToFull())},
        {QStringLiteral("Current charge"), charge(Keys::registryCurrentCapacity, battery->currentCharge())},
        {QStringLiteral("Full charge capacity"), charge(Keys::registryMaxCapacity, battery->maxCharge())},
        {QStringLiteral("Design capacity"), charge(Keys::registryDesignCapacity, battery->maxCapacity())},
        {QStringLiteral("Cycles"),
            known.has(Keys::registryCycleCount) ? Format::number(double(battery->cycles()), 0) : kUnknown},
        {QStringLiteral("Power"),
            withUnit(known.hasAll({Keys::registryAmperage, Keys::registryVoltage}),
                Format::number(battery->powerUsageWatts(), 2), QStringLiteral("W"))},
        {QStringLiteral("Current now"),
            withUnit(known.has(Keys::registryInstantAmperage),
                Format::number(battery->powerUsageRealtime(), 0), QStringLiteral("mA"))},
        {QStringLiteral("Voltage"),
            withUnit(known.has(Keys::registryVoltage), Format::number(double(battery->voltage()) / 1000.0, 2),
                QStringLiteral("V"))},
        {QStringLiteral("Temperature"), temperature},
        {QStringLiteral("Manufactured"), manufactureText(*battery, known)},
        {QStringLiteral("Age"), age.isNull() ? kUnknown : age},
        {QStringLiteral("System health"), battery->osxHealth().isNull() ? kUnknown : battery->osxHealth()},
        {QStringLiteral("Panel text"), titleText},
    };
    // Several batteries: a line for each on its own, under its kernel name.
    QList<std::pair<QString, QString>> allRows = rows;
    // Summary lines are added only with more than one battery, because a single battery's figures
    // are already in the rows above.
    if (battery->batteries().size() > 1)
        for (const APSystemBattery &b : battery->batteries())
            allRows.append({b.name, batteryLine(b)});
    // The width is that of the longest label among all rows, the battery names included. If "Full
    // charge capacity" (20 characters) is the longest, every label is padded to 22.
    qsizetype width = 0;
    for (const auto &row : allRows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &row : allRows)
        text += row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

int APStatusTextCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    // When no look is available the command returns failure and writes nothing to out.
    const std::optional<APStatusCommand::Look> look = APStatusCommand::lookOnce(options, err);
    if (!look)
        return APCommandLine::exitFailure;
    out << statusText(look->battery.get(), look->properties, look->preferences.get());
    return APCommandLine::exitSuccess;
}
