/*
 * Builds the Prometheus text for the metrics command. It keeps the present, system-scope batteries
 * from a power supply scan and writes the machine-wide gauges. It then writes one family per
 * battery figure through perBattery and, when an open history store is given, the history totals
 * and wear forecast. run scans the supply and opens the store read-only only if its file exists.
 * It fails only when a store path named on the command line cannot be opened.
 */
#include "APMetricsCommand.h"

#include "APChartInterval.h"
#include "APDateRange.h"
#include "APPrometheusText.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"
#include "APWearCalculator.h"
#include "MWPreferences.h"
#include "PLClock.h"
#include "PLPowerSourceMapper.h"
#include "PLPowerSupplyScanner.h"

#include <QFileInfo>
#include <QTimeZone>
#include <cmath>
#include <memory>

namespace {
using Labels = APPrometheusText::Labels;
using Kind = PLPowerSupplyDevice::Kind;

// Pairs a scanned device with the figures the mapper derives from it; labels() gives every
// per-battery sample the same battery=name label.
struct Battery
{
    PLPowerSupplyDevice device;
    PLBatteryFigures figures;
    Labels labels() const { return {{QStringLiteral("battery"), device.name}}; }
};

// A family of one sample per battery that tells the figure.
template <class Figure>
void perBattery(APPrometheusText &text, const QList<Battery> &batteries, const QString &name,
    const QString &help, Figure figure)
{
    // The family is started even when there is no battery; APPrometheusText then leaves it out of
    // the text, since no sample follows.
    text.family(name, QStringLiteral("gauge"), help);
    // A battery whose figure is nullopt gets no sample, so an unknown value never appears as 0.
    for (const Battery &battery : batteries)
        if (const std::optional<double> value = figure(battery))
            text.sample(battery.labels(), *value);
}

// An unknown part or whole, or a whole of 0 or less, gives no value instead of a division by zero;
// 4500 of 5000 gives 0.9.
std::optional<double> ratio(std::optional<qint64> part, std::optional<qint64> whole)
{
    if (!part || !whole || *whole <= 0)
        return std::nullopt;
    return double(*part) / double(*whole);
}

// Prefers the reported power and falls back to current times voltage, each raw figure divided by
// 1e6. The absolute value makes charging and discharging both positive; current 2000000 and
// voltage 12000000 give 24.
std::optional<double> watts(const PLPowerSupplyDevice &d)
{
    if (d.powerNow)
        return std::fabs(double(*d.powerNow)) / 1e6;
    if (d.currentNow && d.voltageNow)
        return std::fabs(double(*d.currentNow) / 1e6 * double(*d.voltageNow) / 1e6);
    return std::nullopt;
}

void historyMetrics(
    APPrometheusText &text, const APSnapshotStore &store, double wearThresholdPercent, const QDateTime &now)
{
    // Year buckets from the epoch: one pass over the whole history, the
    // same sums as the history window's pages.
    const QList<APChartItem> years = APSnapshotCalculator::calculateData(
        &store, APDateRange(QDateTime::fromSecsSinceEpoch(0, Qt::UTC), now), APChartIntervalYear);
    // Values 0, 1 and 2 of each year are summed as on battery, charging and fully charged; a year
    // with fewer values adds only what it has.
    double seconds[3] = {0, 0, 0};
    for (const APChartItem &year : years) {
        const QList<double> values = year.values();
        for (qsizetype i = 0; i < std::min<qsizetype>(3, values.size()); ++i)
            seconds[i] += values.at(i);
    }
    text.family(QStringLiteral("ampora_history_seconds_total"), QStringLiteral("counter"),
        QStringLiteral("Seconds recorded in the history by power state: on_battery, charging, "
                       "fully_charged."));
    const char *states[3] = {"on_battery", "charging", "fully_charged"};
    // Totals are rounded to whole seconds; all three states always get a sample, which is 0 when
    // the history is empty.
    for (int i = 0; i < 3; ++i)
        text.sample({{QStringLiteral("state"), QLatin1String(states[i])}}, std::round(seconds[i]));

    const APWearReport wear = APWearCalculator::calculate(&store, wearThresholdPercent);
    text.family(QStringLiteral("ampora_wear_forecast_timestamp_seconds"), QStringLiteral("gauge"),
        QStringLiteral("Start of the month in which the battery's health is expected to reach the "
                       "replacement threshold (Unix time, UTC)."));
    // Without a forecast month this family gets no sample and is dropped from the text.
    if (wear.forecast.monthIndex) {
        const int index = *wear.forecast.monthIndex;
        // The month index counts months from year 0: 12*Y + 3 becomes the first of April of year
        // Y, at midnight UTC.
        const QDateTime month(QDate(index / 12, index % 12 + 1, 1), QTime(0, 0), Qt::UTC);
        text.sample(double(month.toSecsSinceEpoch()));
    }
    text.family(QStringLiteral("ampora_wear_threshold_ratio"), QStringLiteral("gauge"),
        QStringLiteral("Health at which the wear forecast counts a battery as worth replacing."));
    // The threshold percent is written as a ratio, so 80 becomes 0.8.
    text.sample(wear.forecast.thresholdPercent / 100.0);
}
} // namespace

QString APMetricsCommand::metrics(const QList<PLPowerSupplyDevice> &devices, const APSnapshotStore *store,
    double wearThresholdPercent, const QDateTime &now)
{
    QList<Battery> batteries;
    // Only batteries that are not device-scoped and whose present flag is not 0 are counted; the
    // mapper below still sees every device.
    for (const PLPowerSupplyDevice &device : devices)
        if (device.kind == Kind::Battery && !device.isDeviceScope && device.present != 0)
            batteries.append(Battery {device, PLPowerSourceMapper::figures(device)});
    const PLPowerSourceMapper::Result power = PLPowerSourceMapper::map(devices);

    APPrometheusText text;
    text.family(QStringLiteral("ampora_batteries"), QStringLiteral("gauge"),
        QStringLiteral("Number of the computer's own batteries."));
    text.sample(double(batteries.size()));
    text.family(QStringLiteral("ampora_on_external_power"), QStringLiteral("gauge"),
        QStringLiteral("1 when the computer runs on an adapter, 0 on battery."));
    // A computer with no counted battery is reported as on external power, even when the mapper
    // says otherwise.
    text.sample(power.externalPower || batteries.isEmpty() ? 1 : 0);

    text.family(QStringLiteral("ampora_info"), QStringLiteral("gauge"),
        QStringLiteral("Each battery's model, manufacturer and technology, as the firmware names them; "
                       "always 1."));
    // The descriptive strings go into labels, and the sample value is the constant 1.
    for (const Battery &b : batteries)
        text.sample(
            {{QStringLiteral("battery"), b.device.name}, {QStringLiteral("model"), b.device.modelName},
                {QStringLiteral("manufacturer"), b.device.manufacturer},
                {QStringLiteral("technology"), b.device.technology}},
            1);
    perBattery(text, batteries, QStringLiteral("ampora_battery_charge_ratio"),
        QStringLiteral("Charge of the battery, 0 to 1 of its full charge."), [](const Battery &b) {
            return b.figures.percent ? std::optional(double(*b.figures.percent) / 100.0) : std::nullopt;
        });
    perBattery(text, batteries, QStringLiteral("ampora_battery_health_ratio"),
        QStringLiteral("Full charge capacity divided by the design capacity."),
        [](const Battery &b) { return ratio(b.figures.maxCapacity, b.figures.designCapacity); });
    perBattery(text, batteries, QStringLiteral("ampora_battery_charging"),
        QStringLiteral("1 while the battery charges, else 0."),
        [](const Battery &b) { return std::optional(b.figures.isCharging() ? 1.0 : 0.0); });
    perBattery(text, batteries, QStringLiteral("ampora_battery_cycles"),
        QStringLiteral("Charge cycles the battery counted."), [](const Battery &b) {
            return b.device.cycleCount ? std::optional(double(*b.device.cycleCount)) : std::nullopt;
        });
    perBattery(text, batteries, QStringLiteral("ampora_battery_power_watts"),
        QStringLiteral("Power flowing into or out of the battery."),
        [](const Battery &b) { return watts(b.device); });
    perBattery(text, batteries, QStringLiteral("ampora_battery_voltage_volts"),
        QStringLiteral("Voltage of the battery."), [](const Battery &b) {
            return b.device.voltageNow ? std::optional(double(*b.device.voltageNow) / 1e6) : std::nullopt;
        });
    perBattery(text, batteries, QStringLiteral("ampora_battery_temperature_celsius"),
        QStringLiteral("Temperature of the battery."), [](const Battery &b) {
            // The raw temperature is divided by 10 to give degrees.
            return b.device.temp ? std::optional(double(*b.device.temp) / 10.0) : std::nullopt;
        });
    perBattery(text, batteries, QStringLiteral("ampora_battery_charge_limit_ratio"),
        QStringLiteral("Charge at which the firmware stops charging, 0 to 1."), [](const Battery &b) {
            return b.device.chargeControlEndThreshold
                ? std::optional(double(*b.device.chargeControlEndThreshold) / 100.0)
                : std::nullopt;
        });

    // History metrics need an open store; a missing or unopened store leaves those families out
    // instead of writing zeros.
    if (store && store->isOpen())
        historyMetrics(text, *store, wearThresholdPercent, now);
    return text.text();
}

int APMetricsCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    PLPowerSupplyScanner scanner;
    const QList<PLPowerSupplyDevice> devices = scanner.scan();
    const MWPreferences preferences(MWPreferences::defaultSettingsPath(), MWPreferences::Access::ReadOnly);

    // The user's own store when there is one; a store named on the command
    // line must be there, or the history metrics would vanish unnoticed.
    const QString storePath
        = options.storePath.isNull() ? APSnapshotStore::defaultStorePath() : options.storePath;
    std::unique_ptr<APSnapshotStore> store;
    // The store is opened only when its file exists, so a default path with no file gives no store
    // and no error.
    if (QFileInfo::exists(storePath))
        store = std::make_unique<APSnapshotStore>(storePath, APSnapshotStore::OpenMode::ReadOnly);
    // Only an explicitly named store is an error when it is absent or unreadable; a missing
    // default store just omits the history metrics.
    if (!options.storePath.isNull() && (!store || !store->isOpen())) {
        err << options.programName << ": cannot read the history store \"" << options.storePath << "\"\n";
        return APCommandLine::exitFailure;
    }
    out << metrics(devices, store.get(), preferences.wearThresholdPercent(), PLClock::now());
    return APCommandLine::exitSuccess;
}
