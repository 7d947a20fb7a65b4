/*
 * Reports the battery for the status command, either as a JSON object of its raw values or as an
 * aligned text table of the same values formatted for the default locale. Both end with the
 * menu-bar title computed from the battery and the shared preferences. run builds its own battery
 * model over the sysfs power sources at the scanner's default root and reads that one model for
 * every value it prints.
 */
#include "APStatusCommand.h"

#include "PLPowerSupplyScanner.h"
#include "PLSysfsPowerSources.h"

#include "APBattery.h"
#include "APMenuBarTitle.h"
#include "APStatusToolTip.h"
#include "MWPreferences.h"

#include <QJsonDocument>
#include <QLocale>
#include <QStringList>
#include <utility>

namespace {
// Both pointers are dereferenced, so neither the battery nor the preferences may be null.
APMenuBarTitle titleFor(APBattery *battery, const MWPreferences *preferences)
{
    return APMenuBarTitle::fromInputs(APMenuBarTitleInputs::current(*battery, *preferences));
}

QJsonValue textOrNull(const QString &text)
{
    // A null string becomes JSON null, while an empty but non-null string stays an empty string.
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// Fixed decimals with the default locale's separators.
QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

QString timeRemainingText(double seconds)
{
    // -2 is the external-power case and any other negative value an estimate not yet known; only
    // values from zero up reach the duration text.
    if (seconds == -2.0)
        return QStringLiteral("unlimited (on external power)");
    if (seconds < 0)
        return QStringLiteral("calculating");
    return ap_durationText(seconds);
}
} // namespace

QJsonObject APStatusCommand::statusObject(APBattery *battery, const MWPreferences *preferences)
{
    const APMenuBarTitle title = titleFor(battery, preferences);
    const QDateTime made = battery->manufactureDate();
    QJsonObject o;
    // Every key is written even without a battery installed, so the object always has the same set
    // of keys.
    o.insert(QStringLiteral("hasBatteryInstalled"), battery->hasBatteryInstalled());
    o.insert(QStringLiteral("chargeLevel"), battery->chargeLevel());
    o.insert(QStringLiteral("health"), battery->health());
    o.insert(QStringLiteral("powerUsageRealtime"), battery->powerUsageRealtime());
    o.insert(QStringLiteral("isCharging"), battery->isCharging());
    o.insert(QStringLiteral("isFullyCharged"), battery->isFullyCharged());
    o.insert(QStringLiteral("isConnectedToPowerSource"), battery->isConnectedToPowerSource());
    o.insert(QStringLiteral("timeRemainingEstimate"), battery->timeRemainingEstimate());
    // Counts and capacities go in as integers through qint64.
    o.insert(QStringLiteral("cycles"), qint64(battery->cycles()));
    o.insert(QStringLiteral("maxCapacity"), qint64(battery->maxCapacity()));
    o.insert(QStringLiteral("maxCharge"), qint64(battery->maxCharge()));
    o.insert(QStringLiteral("currentCharge"), qint64(battery->currentCharge()));
    o.insert(QStringLiteral("temperatureCelsius"), battery->temperatureCelsius());
    o.insert(QStringLiteral("temperatureFahrenheit"), battery->temperatureFahrenheit());
    // Only the date part is kept, in ISO yyyy-MM-dd form; an invalid date becomes null.
    o.insert(QStringLiteral("manufactureDate"),
        made.isValid() ? QJsonValue(made.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("ageTimeString"), textOrNull(battery->ageTimeString()));
    o.insert(QStringLiteral("powerUsageWatts"), battery->powerUsageWatts());
    o.insert(QStringLiteral("voltage"), battery->voltage());
    o.insert(QStringLiteral("osxHealth"), textOrNull(battery->osxHealth()));
    o.insert(QStringLiteral("title"), title.text);
    o.insert(QStringLiteral("titleIsRed"), title.isRed);
    return o;
}

QString APStatusCommand::statusText(APBattery *battery, const MWPreferences *preferences)
{
    // Without a battery the text is this one line, and the title is never computed.
    if (!battery->hasBatteryInstalled())
        return QStringLiteral("No battery installed.\n");

    const APMenuBarTitle title = titleFor(battery, preferences);
    const QDateTime made = battery->manufactureDate();
    const QString unknown = QStringLiteral("unknown");
    const QString age = battery->ageTimeString();
    // An empty title shows as (none), and a red title gets (red) appended after its text.
    QString titleText = title.text.isEmpty() ? QStringLiteral("(none)") : title.text;
    if (title.isRed)
        titleText += QStringLiteral(" (red)");

    // Fractions are scaled to percent with no decimals, so a charge level of 0.876 prints as 88%;
    // the temperature keeps one decimal and the power two.
    const QList<std::pair<QString, QString>> rows = {
        {QStringLiteral("Charge"), number(battery->chargeLevel() * 100.0, 0) + QLatin1Char('%')},
        {QStringLiteral("Health"), number(battery->health() * 100.0, 0) + QLatin1Char('%')},
        {QStringLiteral("Charging"), yesNo(battery->isCharging())},
        {QStringLiteral("Fully charged"), yesNo(battery->isFullyCharged())},
        {QStringLiteral("On external power"), yesNo(battery->isConnectedToPowerSource())},
        {QStringLiteral("Time remaining"), timeRemainingText(battery->timeRemainingEstimate())},
        {QStringLiteral("Current charge"), QStringLiteral("%1 mAh").arg(battery->currentCharge())},
        {QStringLiteral("Full charge capacity"), QStringLiteral("%1 mAh").arg(battery->maxCharge())},
        {QStringLiteral("Design capacity"), QStringLiteral("%1 mAh").arg(battery->maxCapacity())},
        {QStringLiteral("Cycles"), QString::number(battery->cycles())},
        {QStringLiteral("Power"), number(battery->powerUsageWatts(), 2) + QStringLiteral(" W")},
        {QStringLiteral("Current now"), number(battery->powerUsageRealtime(), 0) + QStringLiteral(" mA")},
        {QStringLiteral("Voltage"), QStringLiteral("%1 mV").arg(battery->voltage())},
        {QStringLiteral("Temperature"),
            QStringLiteral("%1 °C / %2 °F")
                .arg(number(battery->temperatureCelsius(), 1), number(battery->temperatureFahrenheit(), 1))},
        {QStringLiteral("Manufactured"),
            made.isValid() ? QLocale().toString(made.date(), QLocale::ShortFormat) : unknown},
        {QStringLiteral("Age"), age.isNull() ? unknown : age},
        {QStringLiteral("System health"), battery->osxHealth().isNull() ? unknown : battery->osxHealth()},
        {QStringLiteral("Menu-bar title"), titleText},
    };
    // The widest label, Full charge capacity at 20 characters, sets the column; every label is
    // padded to 22, so each value starts two spaces after it.
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &row : rows)
        text += row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

int APStatusCommand::run(bool json, QTextStream &out, QTextStream &)
{
    // One look at the battery: no sleep watcher, so a short-lived command
    // never holds up the computer's sleep.
    APBattery model(std::make_unique<PLSysfsPowerSources>(PLPowerSupplyScanner::defaultRoot(), nullptr));
    APBattery *battery = &model;
    const MWPreferences *preferences = MWPreferences::sharedPreferences();
    // The JSON form is indented; either form goes to out, err is left unused, and the exit code is
    // always 0.
    if (json)
        out << QJsonDocument(statusObject(battery, preferences)).toJson(QJsonDocument::Indented);
    else
        out << statusText(battery, preferences);
    return 0;
}
