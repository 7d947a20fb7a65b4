#include "APStatusCommand.h"

#include "APBattery.h"
#include "APCommandLineFormat.h"
#include "APMenuBarTitleText.h"
#include "APStatusFollower.h"
#include "APWaybarStatus.h"
#include "MWPreferences.h"
#include "PLOutputPipe.h"
#include "PLPowerSources.h"
#include "PLPowerSourcesFollower.h"
#include "PLPowerSourcesOnce.h"
#include "PLPowerSupplyScanner.h"
#include "PLQuitSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStringList>
#include <unicode/smpdtfmt.h>
#include <utility>

namespace Keys = PLPowerSourceKeys;
using Format = APCommandLineFormat;

namespace {
// What the battery controller's table says, and whether it says it at all.
class Known
{
public:
    explicit Known(const QVariantMap &properties)
        : m_properties(properties)
    { }

    bool has(const QString &key) const { return m_properties.contains(key); }
    bool hasAll(std::initializer_list<QString> keys) const
    {
        return std::all_of(keys.begin(), keys.end(), [this](const QString &key) { return has(key); });
    }
    QJsonValue number(const QString &key, double value) const
    {
        return has(key) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
    }
    QJsonValue integer(const QString &key, qint64 value) const
    {
        return has(key) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
    }
    qint64 value(const QString &key) const { return m_properties.value(key).toLongLong(); }

private:
    QVariantMap m_properties;
};

const QString kUnknown = QStringLiteral("unknown");

QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString timeRemainingText(double seconds)
{
    if (seconds == PLTimeRemainingUnlimited)
        return QStringLiteral("unlimited (on external power)");
    if (seconds < 0)
        return QStringLiteral("calculating");
    return Format::duration(seconds);
}

QString withUnit(bool known, const QString &figure, const QString &unit)
{
    return known ? figure + QLatin1Char(' ') + unit : kUnknown;
}

// As precise as the battery tells: "Mar 14, 2022", "March 2022", "2022".
QString manufactureText(const APBattery &battery, const Known &known)
{
    QString skeleton;
    QDate date;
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
    if (!date.isValid())
        return kUnknown;
    // Noon keeps the day whatever the zone's offset.
    const std::unique_ptr<icu::SimpleDateFormat> formatter = Format::dateFormatter(skeleton);
    return Format::date(*formatter, QDateTime(date, QTime(12, 0)));
}

template <typename T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// Each battery on its own, under the same keys as the values of all of
// them together.
QJsonArray batteriesArray(const QList<APSystemBattery> &batteries)
{
    QJsonArray array;
    for (const APSystemBattery &b : batteries)
        array.append(QJsonObject {
            {QStringLiteral("name"), b.name},
            {QStringLiteral("chargeLevel"), orNull(b.chargeLevel)},
            {QStringLiteral("health"), orNull(b.health)},
            {QStringLiteral("isCharging"), b.isCharging},
            {QStringLiteral("isFullyCharged"), b.isFullyCharged},
            {QStringLiteral("cycles"), orNull(b.cycles)},
            {QStringLiteral("maxCapacity"), orNull(b.designCapacity)},
            {QStringLiteral("maxCharge"), orNull(b.maxCharge)},
            {QStringLiteral("currentCharge"), orNull(b.currentCharge)},
            {QStringLiteral("voltage"), orNull(b.voltage)},
            {QStringLiteral("powerUsageRealtime"), orNull(b.amperage)},
            {QStringLiteral("powerUsageWatts"), orNull(b.powerUsageWatts())},
            {QStringLiteral("temperatureCelsius"), orNull(b.temperatureCelsius)},
        });
    return array;
}

// "57%, discharging, health 90%, 312 cycles, 13.68 W".
QString batteryLine(const APSystemBattery &b)
{
    QStringList parts;
    parts << (b.chargeLevel ? Format::number(*b.chargeLevel * 100.0, 0) + QLatin1Char('%') : kUnknown);
    parts << (b.isCharging                  ? QStringLiteral("charging")
            : b.isFullyCharged              ? QStringLiteral("fully charged")
            : b.amperage && *b.amperage < 0 ? QStringLiteral("discharging")
                                            : QStringLiteral("idle"));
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

// A folder named in AMPORA_POWER_SUPPLY_DIR that is missing or empty is a
// mistake worth saying so, not a computer without a battery.
QString supplyFolderProblem(const QString &root, qsizetype supplyCount)
{
    if (qEnvironmentVariableIsEmpty("AMPORA_POWER_SUPPLY_DIR") || supplyCount > 0)
        return {};
    if (!QFileInfo(root).isDir())
        return QStringLiteral("AMPORA_POWER_SUPPLY_DIR names \"%1\", which is not a folder").arg(root);
    return QStringLiteral("AMPORA_POWER_SUPPLY_DIR names \"%1\", which holds no power supply").arg(root);
}
} // namespace

QJsonObject APStatusCommand::statusObject(
    APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences)
{
    const APMenuBarTitleText title = titleFor(*battery, *preferences);
    const QDateTime made = battery->manufactureDate();
    const bool installed = battery->hasBatteryInstalled();
    // Without a battery every battery figure is unknown: null, never a 0
    // that reads as a value.
    const Known known(installed ? properties : QVariantMap());
    auto number = [&](const QString &key, double value) { return known.number(key, value); };
    auto integer = [&](const QString &key, qint64 value) { return known.integer(key, value); };
    auto ifInstalled = [installed](const QJsonValue &value) { return installed ? value : QJsonValue(); };
    // A design capacity of 0 gives no health, not a health of 0.
    const bool healthKnown = installed && battery->hasHealth();
    const bool currentKnown = known.has(Keys::registryInstantAmperage);
    const bool powerKnown = known.hasAll({Keys::registryAmperage, Keys::registryVoltage});
    // The adapter is there with or without a battery.
    const std::optional<bool> externalPower = installed
        ? std::optional<bool>(battery->isConnectedToPowerSource())
        : battery->powerSources()->lastReading().externalPower;

    QJsonObject o;
    o.insert(QStringLiteral("hasBatteryInstalled"), installed);
    // A battery that gives no figure for its charge is not at 0 %; the key
    // stays, as every key of this output does.
    o.insert(QStringLiteral("chargeLevel"),
        installed && battery->hasChargeLevel() ? QJsonValue(battery->chargeLevel()) : QJsonValue());
    o.insert(QStringLiteral("health"), healthKnown ? QJsonValue(battery->health()) : QJsonValue());
    o.insert(QStringLiteral("powerUsageRealtime"),
        currentKnown ? QJsonValue(battery->powerUsageRealtime()) : QJsonValue());
    o.insert(QStringLiteral("isCharging"), ifInstalled(battery->isCharging()));
    o.insert(QStringLiteral("isFullyCharged"), ifInstalled(battery->isFullyCharged()));
    o.insert(QStringLiteral("isConnectedToPowerSource"),
        externalPower ? QJsonValue(*externalPower) : QJsonValue());
    o.insert(QStringLiteral("timeRemainingEstimate"), ifInstalled(battery->timeRemainingEstimate()));
    // Seconds until full while charging; null when not charging or not known.
    o.insert(QStringLiteral("timeToFull"),
        installed && battery->isCharging() && battery->timeToFull() >= 0 ? QJsonValue(battery->timeToFull())
                                                                         : QJsonValue());
    o.insert(QStringLiteral("cycles"), integer(Keys::registryCycleCount, qint64(battery->cycles())));
    o.insert(
        QStringLiteral("maxCapacity"), integer(Keys::registryDesignCapacity, qint64(battery->maxCapacity())));
    o.insert(QStringLiteral("maxCharge"), integer(Keys::registryMaxCapacity, qint64(battery->maxCharge())));
    o.insert(QStringLiteral("currentCharge"),
        integer(Keys::registryCurrentCapacity, qint64(battery->currentCharge())));
    o.insert(QStringLiteral("temperatureCelsius"),
        number(Keys::registryTemperature, battery->temperatureCelsius()));
    o.insert(QStringLiteral("temperatureFahrenheit"),
        number(Keys::registryTemperature, battery->temperatureFahrenheit()));
    o.insert(QStringLiteral("manufactureDate"),
        made.isValid() ? QJsonValue(made.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("ageTimeString"), textOrNull(battery->ageTimeString()));
    o.insert(QStringLiteral("powerUsageWatts"),
        powerKnown ? QJsonValue(battery->powerUsageWatts()) : QJsonValue());
    o.insert(QStringLiteral("voltage"), integer(Keys::registryVoltage, battery->voltage()));
    o.insert(QStringLiteral("osxHealth"), installed ? textOrNull(battery->osxHealth()) : QJsonValue());
    o.insert(QStringLiteral("title"), title.text);
    o.insert(QStringLiteral("titleIsRed"), title.isRed);
    o.insert(QStringLiteral("batteries"), installed ? batteriesArray(battery->batteries()) : QJsonArray());
    return o;
}

QString APStatusCommand::statusText(
    APBattery *battery, const QVariantMap &properties, const MWPreferences *preferences)
{
    if (!battery->hasBatteryInstalled())
        return QStringLiteral("No battery installed.\n");

    const Known known(properties);
    const APMenuBarTitleText title = titleFor(*battery, *preferences);
    const QString age = battery->ageTimeString();
    QString titleText = title.text.isEmpty() ? QStringLiteral("(none)") : title.text;
    if (title.isRed)
        titleText += QStringLiteral(" (red)");
    const QString mAh = QStringLiteral("mAh");
    auto charge = [&](const QString &key, quint64 value) {
        return withUnit(known.has(key), Format::number(double(value), 0), mAh);
    };
    const bool healthKnown = battery->hasHealth();
    const QString temperature = known.has(Keys::registryTemperature)
        ? QStringLiteral("%1 °C / %2 °F")
              .arg(Format::number(battery->temperatureCelsius(), 1),
                  Format::number(battery->temperatureFahrenheit(), 1))
        : kUnknown;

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
    if (battery->batteries().size() > 1)
        for (const APSystemBattery &b : battery->batteries())
            allRows.append({b.name, batteryLine(b)});
    qsizetype width = 0;
    for (const auto &row : allRows)
        width = std::max(width, row.first.size());
    QString text;
    for (const auto &row : allRows)
        text += row.first.leftJustified(width + 2) + row.second + QLatin1Char('\n');
    return text;
}

int APStatusCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    if (options.follow)
        return follow(options, out, err);
    // One look at the battery: no kernel events, no sleep watcher, so a
    // short-lived command never holds up the computer's sleep.
    const MWPreferences preferences(MWPreferences::defaultSettingsPath(), MWPreferences::Access::ReadOnly);
    const QString root = PLPowerSupplyScanner::defaultRoot();
    // The voltages the app has learnt turn energy figures into the same mAh
    // as in the app; a look changes nothing, so nothing is kept.
    auto sources = std::make_unique<PLPowerSourcesOnce>(
        root, PLConversionVoltages(preferences.batteryFullVoltages(), {}));
    const QString problem = supplyFolderProblem(root, sources->supplyCount());
    if (!problem.isEmpty()) {
        err << options.programName << ": " << problem << '\n';
        return APCommandLine::exitFailure;
    }
    const QVariantMap properties = sources->read().batteryProperties.value_or(QVariantMap());
    APBattery battery(std::move(sources));
    if (options.waybar)
        out << APWaybarStatus::current(battery, preferences).line();
    else if (options.json)
        out << QJsonDocument(statusObject(&battery, properties, &preferences))
                   .toJson(QJsonDocument::Indented);
    else
        out << statusText(&battery, properties, &preferences);
    return APCommandLine::exitSuccess;
}

int APStatusCommand::follow(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    const MWPreferences preferences(MWPreferences::defaultSettingsPath(), MWPreferences::Access::ReadOnly);
    const QString root = PLPowerSupplyScanner::defaultRoot();
    auto sources = std::make_unique<PLPowerSourcesFollower>(
        root, PLConversionVoltages(preferences.batteryFullVoltages(), {}));
    const QString problem = supplyFolderProblem(root, sources->supplyCount());
    if (!problem.isEmpty()) {
        err << options.programName << ": " << problem << '\n';
        return APCommandLine::exitFailure;
    }
    out.flush();
    QObject context;
    PLQuitSignals::install(&context);
    auto *output = new PLOutputPipe(1, &context);
    APBattery battery(std::move(sources));
    auto *follower = new APStatusFollower(&battery, &preferences, output, &context);
    follower->start();
    if (output->isReaderGone())
        return APCommandLine::exitSuccess;
    return QCoreApplication::exec();
}
