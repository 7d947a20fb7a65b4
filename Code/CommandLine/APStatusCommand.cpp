/*
 * Serves the status command from one look at the power supply or, when following, from a
 * long-running watcher. barForm recognises the short status-bar argument lists. run either hands
 * over to follow or calls lookOnce, which reads the preferences and supply tables once and builds
 * an APBattery. It then prints the Waybar line or the JSON from statusObject, in which every key
 * is present and unknown values are null. Both paths refuse to run when AMPORA_POWER_SUPPLY_DIR is
 * set but holds no supply.
 */
#include "APStatusCommand.h"

#include "APBattery.h"
#include "APKnownProperties.h"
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
#include <QStringList>
#include <utility>

namespace Keys = PLPowerSourceKeys;
using Known = APKnownProperties;

namespace {
// A null string gives JSON null; an empty but non-null string stays an empty string.
QJsonValue textOrNull(const QString &text)
{
    return text.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// An optional number of any type becomes a JSON double, or null when it is absent.
template <typename T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// Each battery on its own, under the same keys as the values of all of
// them together.
QJsonArray batteriesArray(const QList<APSystemBattery> &batteries)
{
    QJsonArray array;
    // Here maxCapacity holds the design capacity and maxCharge the full charge capacity, matching
    // the keys statusObject uses for all batteries together.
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

APMenuBarTitleText titleFor(const APBattery &battery, const MWPreferences &preferences)
{
    return APMenuBarTitleText::fromInputs(APMenuBarTitleInputs::current(battery, preferences));
}

// A folder named in AMPORA_POWER_SUPPLY_DIR that is missing or empty is a
// mistake worth saying so, not a computer without a battery.
QString supplyFolderProblem(const QString &root, qsizetype supplyCount)
{
    // There is nothing to report when the variable is unset or empty, or when the folder yields at
    // least one supply.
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
    // Keys that do not come from the table, such as the charging flags and the estimate, are
    // nulled through ifInstalled instead.
    auto ifInstalled = [installed](const QJsonValue &value) { return installed ? value : QJsonValue(); };
    // A design capacity of 0 gives no health, not a health of 0.
    const bool healthKnown = installed && battery->hasHealth();
    // The realtime current needs the instantaneous amperage key; the watts need both amperage and
    // voltage.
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
    // With no battery, this comes from the last power reading, which can itself be unknown and
    // then gives null.
    o.insert(QStringLiteral("isConnectedToPowerSource"),
        externalPower ? QJsonValue(*externalPower) : QJsonValue());
    o.insert(QStringLiteral("timeRemainingEstimate"), ifInstalled(battery->timeRemainingEstimate()));
    // Seconds until full while charging; null when not charging or not known.
    o.insert(QStringLiteral("timeToFull"),
        installed && battery->isCharging() && battery->timeToFull() >= 0 ? QJsonValue(battery->timeToFull())
                                                                         : QJsonValue());
    // Each registry key decides whether its figure appears; the battery's value is used only when
    // the key is in the table.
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
    // The date is written in ISO form; an invalid date gives null.
    o.insert(QStringLiteral("manufactureDate"),
        made.isValid() ? QJsonValue(made.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("ageTimeString"), textOrNull(battery->ageTimeString()));
    o.insert(QStringLiteral("powerUsageWatts"),
        powerKnown ? QJsonValue(battery->powerUsageWatts()) : QJsonValue());
    o.insert(QStringLiteral("voltage"), integer(Keys::registryVoltage, battery->voltage()));
    o.insert(QStringLiteral("osxHealth"), installed ? textOrNull(battery->osxHealth()) : QJsonValue());
    // The title and its colour are always present, battery or not.
    o.insert(QStringLiteral("title"), title.text);
    o.insert(QStringLiteral("titleIsRed"), title.isRed);
    // With no battery, the list is empty rather than null.
    o.insert(QStringLiteral("batteries"), installed ? batteriesArray(battery->batteries()) : QJsonArray());
    return o;
}

std::optional<APStatusCommand::Look> APStatusCommand::lookOnce(
    const APCommandLine::Options &options, QTextStream &err)
{
    // One look at the battery: no kernel events, no sleep watcher, so a
    // short-lived command never holds up the computer's sleep.
    Look look;
    // Preferences live in the Look because run still needs them to build the Waybar line or the
    // JSON title after lookOnce returns.
    look.preferences = std::make_unique<MWPreferences>(
        MWPreferences::defaultSettingsPath(), MWPreferences::Access::ReadOnly);
    const QString root = PLPowerSupplyScanner::defaultRoot();
    // The voltages the app has learnt turn energy figures into the same mAh
    // as in the app; a look changes nothing, so nothing is kept.
    auto sources = std::make_unique<PLPowerSourcesOnce>(
        root, PLConversionVoltages(look.preferences->batteryFullVoltages(), {}));
    const QString problem = supplyFolderProblem(root, sources->supplyCount());
    if (!problem.isEmpty()) {
        err << options.programName << ": " << problem << '\n';
        return std::nullopt;
    }
    // The table is taken before sources is moved into the battery, after which the pointer is
    // empty. A reading without battery properties gives an empty table, so every table figure
    // becomes null.
    look.properties = sources->read().batteryProperties.value_or(QVariantMap());
    look.battery = std::make_unique<APBattery>(std::move(sources));
    return look;
}

int APStatusCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    // Following never takes a single look; it builds its own follower source.
    if (options.follow)
        return follow(options, out, err);
    const std::optional<Look> look = lookOnce(options, err);
    if (!look)
        return APCommandLine::exitFailure;
    // Waybar gets one line; otherwise the whole JSON object is printed indented.
    if (options.waybar)
        out << APWaybarStatus::current(*look->battery, *look->preferences).line();
    else
        out << QJsonDocument(statusObject(look->battery.get(), look->properties, look->preferences.get()))
                   .toJson(QJsonDocument::Indented);
    return APCommandLine::exitSuccess;
}

std::optional<APCommandLine::Options> APStatusCommand::barForm(int argc, char *argv[])
{
    APCommandLine::Options options;
    options.command = APCommandLine::Options::Command::Status;
    // The program name used in messages is the file name of argv[0], left at its default when that
    // is missing or empty.
    if (argc > 0 && argv[0]) {
        const QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
        if (!name.isEmpty())
            options.programName = name;
    }
    bool status = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView argument(argv[i]);
        // Each recognised argument points at its flag; any other argument gives nullptr.
        bool *flag = argument == "--status" ? &status
            : argument == "--json"          ? &options.json
            : argument == "--waybar"        ? &options.waybar
            : argument == "--follow"        ? &options.follow
            : argument == "--verbose"       ? &options.verbose
                                            : nullptr;
        // Anything else, or an option twice, is for the whole command line
        // to judge.
        if (!flag || *flag)
            return std::nullopt;
        *flag = true;
    }
    // Exactly one of --json or --waybar/--follow must come with --status. So --status --json and
    // --status --follow pass, while --status alone or --status --json --waybar give none.
    if (!status || options.json == (options.waybar || options.follow))
        return std::nullopt;
    // As the whole command line has it: following prints the --waybar line.
    options.waybar = options.waybar || options.follow;
    return options;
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
    // Anything already buffered in out is written before the follower starts producing output.
    out.flush();
    // context is the Qt parent of the output pipe and the follower, so both are deleted when
    // follow returns.
    QObject context;
    PLQuitSignals::install(&context);
    auto *output = new PLOutputPipe(1, &context);
    APBattery battery(std::move(sources));
    auto *follower = new APStatusFollower(&battery, &preferences, output, &context);
    follower->start();
    // When nobody reads the output right after start, the command ends at once without entering
    // the event loop.
    if (output->isReaderGone())
        return APCommandLine::exitSuccess;
    return QCoreApplication::exec();
}
