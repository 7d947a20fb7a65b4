/*
 * Turns the kernel's power-supply records into per-battery figures, a combined pack, and the
 * description and property maps built from them. map() first asks the adapters whether external
 * power is on, then runs figures() on each battery and UPS, combine() on the system batteries, and
 * description() and batteryProperties() on the pack and on each battery. The combined figures of
 * whatever feeds the computer (the batteries, or else the UPSes) become the sample that reading()
 * hands the estimator, while a PLConversionVoltages passed down decides how energy becomes charge.
 */
#include "PLPowerSourceMapper.h"

#include "PLTimeRemainingEstimator.h"

#include "PLPowerSources.h"
#include "PLPowerSupplyUnits.h"

#include <algorithm>
#include <cmath>

namespace Keys = PLPowerSourceKeys;
namespace Units = PLPowerSupplyUnits;
using Kind = PLPowerSupplyDevice::Kind;

namespace {
// An absent micro figure stays absent, so a missing kernel value never turns into 0.
std::optional<qint64> milli(const std::optional<qint64> &micro)
{
    if (!micro)
        return std::nullopt;
    return Units::microToMilli(*micro);
}

// Needs both the energy and a voltage; either missing leaves the charge unknown rather than 0.
std::optional<qint64> chargeFromEnergy(
    const std::optional<qint64> &energy, const std::optional<qint64> &volts)
{
    if (!energy || !volts)
        return std::nullopt;
    return Units::energyToCharge(*energy, *volts);
}

// The sum stays none until a first known value arrives, and unknown values add nothing, so 3000,
// none and 2000 give 5000; combine() decides afterwards whether such a partial sum may stand.
template <typename T> void addTo(std::optional<T> &sum, const std::optional<T> &value)
{
    if (value)
        sum = sum.value_or(0) + *value;
}

// A present value replaces an absent result, and replaces a present one only when `better` prefers
// it; ties keep the earlier value.
template <typename T, typename Pick>
void pick(std::optional<T> &result, const std::optional<T> &value, Pick better)
{
    if (value && (!result || better(*value, *result)))
        result = value;
}

// No laptop or UPS battery runs below a volt: a smaller figure (0 from a
// firmware that does not know it, 1 µV from a broken one) is not a voltage
// to divide by, and the other figure has to stand in.
constexpr qint64 kLowestMicroVolts = 1'000'000;
// The first figure wins when it reaches a volt, else the second: a present voltage of 0 with a
// design minimum of 11'100'000 µV gives the design minimum, and both below a volt give none.
std::optional<qint64> usableVolts(const std::optional<qint64> &first, const std::optional<qint64> &second)
{
    if (first && *first >= kLowestMicroVolts)
        return first;
    if (second && *second >= kLowestMicroVolts)
        return second;
    return std::nullopt;
}

// Percent of `whole`, when both figures are there and make sense.
std::optional<qint64> percentOf(const std::optional<qint64> &part, const std::optional<qint64> &whole)
{
    // A whole of 0 or below gives none, so a firmware's 0 full charge never divides by zero.
    if (!part || !whole || *whole <= 0)
        return std::nullopt;
    // Rounded to the nearest percent and capped: 2600 of 5000 gives 52, and 5200 of 5000 gives 100
    // rather than 104.
    return std::min<qint64>(100, std::llround(100.0 * double(*part) / double(*whole)));
}

bool isKnownHealth(const QString &health)
{
    // Empty and "Unknown" both count as no health, which figures() stores as an empty string and
    // description() then leaves out.
    return !health.isEmpty() && health != QLatin1String("Unknown");
}
} // namespace

bool PLPowerSourceMapper::isPowerSource(const PLPowerSupplyDevice &device)
{
    // Device-scope supplies and those reporting present as 0 never count; of the rest only the
    // Battery and UPS kinds do, so adapters are left out.
    if (device.isDeviceScope || device.present == 0)
        return false;
    return device.kind == Kind::Battery || device.kind == Kind::UPS;
}

// Fills one battery's figures from one kernel record: capacities in milliunits, a percent, a
// signed current, and the charge, rates and time to full that the estimator reads.
PLBatteryFigures PLPowerSourceMapper::figures(
    const PLPowerSupplyDevice &d, std::optional<bool> adapterOnline, PLConversionVoltages *voltages)
{
    PLBatteryFigures f;
    f.names = QStringList {d.name};
    f.status = d.status;
    f.health = isKnownHealth(d.health) ? d.health : QString();

    // Only a supply with neither charge-now nor charge-full but some energy figure is
    // energy-based; one that reports both kinds keeps its charge figures.
    const bool energyBased = !d.chargeNow && !d.chargeFull && (d.energyNow || d.energyFull);
    // Energy figures become charge at one voltage per battery, so that
    // design, full and present charge stay comparable as the voltage sags.
    PLConversionVoltages withoutMemory;
    // voltageFor() is asked for every supply, charge-based ones too; a null `voltages` is replaced
    // by a local instance that lasts only this call.
    const std::optional<qint64> conversionVolts = (voltages ? voltages : &withoutMemory)->voltageFor(d);
    if (energyBased) {
        // All three use the same conversionVolts, so they keep the ratios of their energy figures;
        // a missing voltage leaves all three unknown.
        f.designCapacity = chargeFromEnergy(d.energyFullDesign, conversionVolts);
        f.maxCapacity = chargeFromEnergy(d.energyFull, conversionVolts);
        f.currentCapacity = chargeFromEnergy(d.energyNow, conversionVolts);
    } else {
        f.designCapacity = milli(d.chargeFullDesign);
        f.maxCapacity = milli(d.chargeFull);
        f.currentCapacity = milli(d.chargeNow);
    }

    // Without the kernel's own percentage, the best figure there is: the
    // full charge of today, the energy figures of a battery that reports
    // both kinds, the design figures last. Nothing usable leaves the level
    // unknown, never 0 %.
    if (d.capacity)
        f.percent = d.capacity;
    else if (const std::optional<qint64> ofCharge = percentOf(d.chargeNow, d.chargeFull))
        f.percent = ofCharge;
    else if (const std::optional<qint64> ofEnergy = percentOf(d.energyNow, d.energyFull))
        f.percent = ofEnergy;
    else if (const std::optional<qint64> ofDesignCharge = percentOf(d.chargeNow, d.chargeFullDesign))
        f.percent = ofDesignCharge;
    else if (const std::optional<qint64> ofDesignEnergy = percentOf(d.energyNow, d.energyFullDesign))
        f.percent = ofDesignEnergy;
    else
        f.percent = percentOf(f.currentCapacity, f.maxCapacity);

    f.voltage = milli(d.voltageNow);
    if (d.temp)
        f.temperature = Units::tenthsToHundredths(*d.temp);
    f.cycleCount = d.cycleCount;
    // A packed date needs year, month and day; otherwise the year is kept with its month, and a
    // month without a year is dropped.
    if (d.manufactureYear && d.manufactureMonth && d.manufactureDay)
        f.manufactureDate = Units::packedDate(*d.manufactureYear, *d.manufactureMonth, *d.manufactureDay);
    f.manufactureYear = d.manufactureYear;
    if (d.manufactureYear)
        f.manufactureMonth = d.manufactureMonth;

    // Drivers disagree on the sign of the current; the status says which way it flows.
    std::optional<qint64> magnitude;
    bool negative = false;
    // A measured current takes precedence over power; its size is kept apart from its sign, and
    // the raw sign only matters for statuses that name no direction.
    if (d.currentNow) {
        magnitude = Units::microToMilli(std::llabs(*d.currentNow));
        negative = *d.currentNow < 0;
    } else if (d.powerNow) {
        // Current is power over voltage (15 W at 12 V is 1.25 A); with no voltage of at least a
        // volt the size stays unknown and no amperage is set.
        const std::optional<qint64> volts = usableVolts(d.voltageNow, d.voltageMinDesign);
        if (volts)
            magnitude = Units::powerToCurrent(std::llabs(*d.powerNow), *volts);
        negative = *d.powerNow < 0;
    }
    // Unplugged, the battery feeds the computer whatever its firmware still
    // says: some firmware keeps "Full" or "Not charging" for minutes after
    // the plug is pulled.
    const bool onBattery = adapterOnline.has_value() && !*adapterOnline;
    if (magnitude) {
        // Unplugged or discharging forces a negative current and charging a positive one; for
        // Full, Not charging or an unknown status the driver's own sign stands.
        if (onBattery || f.isDischarging())
            negative = true;
        else if (f.isCharging())
            negative = false;
        f.amperage = negative ? -*magnitude : *magnitude;
    }

    if (f.currentCapacity) {
        // Without a present capacity hasChargeLeft stays false, and combine() then marks the whole
        // pack's charge left unknown.
        f.chargeLeft = double(*f.currentCapacity);
        f.hasChargeLeft = true;
    }
    // Time-to-full figures are filled only while charging and not known to be unplugged; otherwise
    // they stay unset.
    if (!onBattery && f.isCharging()) {
        f.timeToFullNow = d.timeToFullNow;
        if (f.currentCapacity && f.maxCapacity) {
            // Clamped at 0: a present charge above the full one (5100 of 5000) gives 0 to fill,
            // not a negative amount.
            f.chargeToFull = double(std::max<qint64>(0, *f.maxCapacity - *f.currentCapacity));
            f.hasChargeToFull = true;
        }
        // An energy-based supply's rate is its power over the same conversion voltage as its
        // capacities, scaled by 1000, so rate and capacity share one scale; other supplies use the
        // current's size.
        if (energyBased && d.powerNow && conversionVolts && *conversionVolts > 0) {
            f.chargeRate = double(std::llabs(*d.powerNow)) / double(*conversionVolts) * 1000.0;
            f.hasChargeRate = true;
        } else if (magnitude) {
            f.chargeRate = double(*magnitude);
            f.hasChargeRate = true;
        }
    }
    // Idle needs both: not known to be unplugged, and a status of Charging, Full or Not charging;
    // every other case, Discharging or Unknown included, takes a discharge rate.
    const bool idle
        = !onBattery && (f.isCharging() || f.isFull() || f.status == QLatin1String("Not charging"));
    if (!idle) {
        if (energyBased && d.powerNow && conversionVolts && *conversionVolts > 0) {
            f.dischargeRate = double(std::llabs(*d.powerNow)) / double(*conversionVolts) * 1000.0;
            f.hasDischargeRate = true;
        } else if (magnitude) {
            f.dischargeRate = double(*magnitude);
            f.hasDischargeRate = true;
        }
    }
    return f;
}

PLBatteryFigures PLPowerSourceMapper::combine(const QList<PLBatteryFigures> &batteries)
{
    // A single battery passes through untouched, so its own percent, status and design capacity
    // stand without the checks below.
    if (batteries.size() == 1)
        return batteries.first();

    PLBatteryFigures pack;
    // The every-battery flags start true only for a non-empty list, so an empty one ends with no
    // Full status, no percent and no charge left.
    bool anyCharging = false, allFull = !batteries.isEmpty(), anyDischarging = false;
    bool everyHasCharge = !batteries.isEmpty();
    // Both start true and stay so when no battery charges; a charging battery without a time to
    // full, or without its missing charge, turns the matching one false.
    bool everyChargingHasTime = true;
    bool everyChargingHasMissing = true;
    bool everyHasDesign = !batteries.isEmpty();
    pack.hasChargeLeft = !batteries.isEmpty();
    qint64 percentSum = 0, percentCount = 0;
    double weightedVolts = 0, carriedCurrent = 0, voltsSum = 0;
    int voltsCount = 0;
    for (const PLBatteryFigures &b : batteries) {
        pack.names += b.names;
        anyCharging = anyCharging || b.isCharging();
        allFull = allFull && b.isFull();
        anyDischarging = anyDischarging || b.isDischarging();
        // Any complaint outweighs a "Good".
        if (!b.health.isEmpty() && (pack.health.isEmpty() || pack.health == QLatin1String("Good")))
            pack.health = b.health;

        everyHasDesign = everyHasDesign && b.designCapacity;
        addTo(pack.designCapacity, b.designCapacity);
        addTo(pack.maxCapacity, b.maxCapacity);
        addTo(pack.currentCapacity, b.currentCapacity);
        addTo(pack.amperage, b.amperage);
        pick(pack.cycleCount, b.cycleCount, [](qint64 a, qint64 c) { return a > c; });
        pick(pack.temperature, b.temperature, [](qint64 a, qint64 c) { return a > c; });
        pick(pack.manufactureDate, b.manufactureDate, [](quint64 a, quint64 c) { return a < c; });
        // Year and month travel together from the battery with the earliest year, so a month is
        // never paired with another battery's year; at equal years the first pair stays.
        if (b.manufactureYear && (!pack.manufactureYear || *b.manufactureYear < *pack.manufactureYear)) {
            pack.manufactureYear = b.manufactureYear;
            pack.manufactureMonth = b.manufactureMonth;
        }

        // Both capacities from every battery are needed before the pack's percent may come from
        // summed charges.
        everyHasCharge = everyHasCharge && b.currentCapacity && b.maxCapacity;
        if (b.percent) {
            percentSum += *b.percent;
            ++percentCount;
        }
        if (b.voltage) {
            voltsSum += double(*b.voltage);
            ++voltsCount;
            if (b.amperage) {
                // Each voltage is weighted by the current it carries: 12000 mV at 2000 mA and
                // 11000 mV at 1000 mA give 35e6 / 3000, about 11667 mV.
                weightedVolts += double(*b.voltage) * double(std::llabs(*b.amperage));
                carriedCurrent += double(std::llabs(*b.amperage));
            }
        }
        // Without every battery's charge the sum would understate the time left.
        pack.chargeLeft += b.chargeLeft;
        pack.hasChargeLeft = pack.hasChargeLeft && b.hasChargeLeft;
        if (b.hasDischargeRate) {
            pack.dischargeRate += b.dischargeRate;
            pack.hasDischargeRate = true;
        }
        // Charged side by side: full when the slowest is.
        if (b.isCharging()) {
            everyChargingHasTime = everyChargingHasTime && b.timeToFullNow;
            pick(pack.timeToFullNow, b.timeToFullNow, [](qint64 a, qint64 c) { return a > c; });
        }
        pack.chargeToFull += b.chargeToFull;
        // A battery that is not charging never blocks the pack's missing charge; a charging one
        // without it does.
        everyChargingHasMissing = everyChargingHasMissing && (b.hasChargeToFull || !b.isCharging());
        pack.hasChargeToFull = pack.hasChargeToFull || b.hasChargeToFull;
        if (b.hasChargeRate) {
            pack.chargeRate += b.chargeRate;
            pack.hasChargeRate = true;
        }
    }

    // One charging battery without a time to full leaves the pack's unknown rather than the
    // largest of the rest.
    if (!everyChargingHasTime)
        pack.timeToFullNow.reset();
    // Without every charging battery's missing charge the time would be short.
    pack.hasChargeToFull = pack.hasChargeToFull && everyChargingHasMissing;
    // Charging outranks Discharging, which outranks Full; with none of these, the first battery's
    // status stands, e.g. Not charging.
    if (anyCharging)
        pack.status = QStringLiteral("Charging");
    else if (anyDischarging)
        pack.status = QStringLiteral("Discharging");
    else if (allFull)
        pack.status = QStringLiteral("Full");
    else if (!batteries.isEmpty())
        pack.status = batteries.first().status;

    // A design capacity that leaves a battery out would compare the pack's
    // full charge with part of its design: no health rather than a wrong one.
    if (!everyHasDesign)
        pack.designCapacity.reset();

    // Summed charges when every battery has them: 3000 of 6000 and 2000 of 2000 mAh give 5000 of
    // 8000, 63 %, where the mean of 50 and 100 would say 75; otherwise the mean of the known
    // percents.
    if (everyHasCharge && pack.maxCapacity && *pack.maxCapacity > 0)
        pack.percent = std::min<qint64>(
            100, std::llround(100.0 * double(*pack.currentCapacity) / double(*pack.maxCapacity)));
    else if (percentCount > 0)
        pack.percent = std::llround(double(percentSum) / double(percentCount));

    // Watts are volts times amperes: the pack's voltage is the one its
    // current flows at, so that the power of the pack is the sum of its parts.
    if (carriedCurrent > 0)
        pack.voltage = std::llround(weightedVolts / carriedCurrent);
    else if (voltsCount > 0)
        pack.voltage = std::llround(voltsSum / voltsCount);
    return pack;
}

// The name joins the pack's names with '+', e.g. BAT0+BAT1, and an unknown percent or health
// leaves its key out.
QVariantMap PLPowerSourceMapper::description(
    const PLBatteryFigures &b, const QString &type, bool externalPower)
{
    QVariantMap d;
    d.insert(Keys::type, type);
    d.insert(Keys::name, b.names.join(QLatin1Char('+')));
    d.insert(Keys::isPresent, true);
    d.insert(Keys::isCharging, b.isCharging());
    // The state follows the computer's external power, not the battery's status, so a Full battery
    // on battery power says Battery Power.
    d.insert(
        Keys::powerSourceState, externalPower ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    if (b.percent)
        d.insert(Keys::currentCapacity, *b.percent);
    if (!b.health.isEmpty())
        d.insert(Keys::healthCondition, b.health);
    return d;
}

// Absent figures leave their keys out rather than writing 0; the two flags are always written.
QVariantMap PLPowerSourceMapper::batteryProperties(const PLBatteryFigures &b)
{
    QVariantMap p;
    p.insert(Keys::registryIsCharging, b.isCharging());
    p.insert(Keys::registryFullyCharged, b.isFull());
    auto put = [&p](const QString &key, const std::optional<qint64> &value) {
        if (value)
            p.insert(key, *value);
    };
    put(Keys::registryCycleCount, b.cycleCount);
    put(Keys::registryDesignCapacity, b.designCapacity);
    put(Keys::registryMaxCapacity, b.maxCapacity);
    put(Keys::registryCurrentCapacity, b.currentCapacity);
    put(Keys::registryTemperature, b.temperature);
    put(Keys::registryVoltage, b.voltage);
    put(Keys::registryAmperage, b.amperage);
    put(Keys::registryInstantAmperage, b.amperage);
    // The packed date when known, else year and month, so a table never carries both forms.
    if (b.manufactureDate) {
        p.insert(Keys::registryManufactureDate, qulonglong(*b.manufactureDate));
    } else if (b.manufactureYear) {
        p.insert(Keys::registryManufactureYear, *b.manufactureYear);
        put(Keys::registryManufactureMonth, b.manufactureMonth);
    }
    return p;
}

PLPowerSourceMapper::Result PLPowerSourceMapper::map(
    const QList<PLPowerSupplyDevice> &devices, PLConversionVoltages *voltages)
{
    QList<PLBatteryFigures> batteries;
    QList<PLBatteryFigures> upses;
    bool adapterKnown = false, adapterOnline = false;
    for (const PLPowerSupplyDevice &device : devices) {
        // Adapters without an online value are ignored, and if none has one `adapters` stays none;
        // any single online adapter means external power.
        if (device.kind == Kind::Adapter && !device.isDeviceScope && device.online) {
            adapterKnown = true;
            adapterOnline = adapterOnline || *device.online > 0;
        }
    }
    const std::optional<bool> adapters = adapterKnown ? std::optional<bool>(adapterOnline) : std::nullopt;
    for (const PLPowerSupplyDevice &device : devices) {
        if (!isPowerSource(device))
            continue;
        (device.kind == Kind::Battery ? batteries : upses).append(figures(device, adapters, voltages));
    }

    Result result;
    result.hasSystemBattery = !batteries.isEmpty();
    // UPSes feed the computer only when it has no system battery; a laptop on a UPS takes its
    // figures from its own battery.
    const QList<PLBatteryFigures> &feeding = batteries.isEmpty() ? upses : batteries;
    result.externalPowerKnown = adapterKnown || !feeding.isEmpty();
    // Without an adapter report, external power means no feeding supply discharges; with nothing
    // feeding either, it is false and marked unknown.
    if (adapterKnown)
        result.externalPower = adapterOnline;
    else
        result.externalPower = !feeding.isEmpty()
            && std::none_of(
                feeding.begin(), feeding.end(), [](const PLBatteryFigures &b) { return b.isDischarging(); });

    if (!batteries.isEmpty()) {
        const PLBatteryFigures pack = combine(batteries);
        result.powerSources.append(description(pack, Keys::internalBatteryType, result.externalPower));
        result.batteryProperties = batteryProperties(pack);
        for (const PLBatteryFigures &battery : std::as_const(batteries)) {
            QVariantMap each = batteryProperties(battery);
            // The description keys differ from the property keys ("Current Capacity" against
            // "CurrentCapacity"), so merging them overwrites nothing.
            each.insert(description(battery, Keys::internalBatteryType, result.externalPower));
            result.batteries.append(each);
        }
    }
    for (const PLBatteryFigures &ups : upses)
        result.powerSources.append(description(ups, Keys::upsType, result.externalPower));

    if (!feeding.isEmpty()) {
        // For one battery combine() returns its figures unchanged; the estimator sees either the
        // system pack or the UPSes together.
        const PLBatteryFigures source = combine(feeding);
        result.chargeLeft = source.chargeLeft;
        result.hasChargeLeft = source.hasChargeLeft;
        result.dischargeRate = source.dischargeRate;
        result.hasDischargeRate = source.hasDischargeRate;
        result.charging = source.isCharging();
        result.chargeToFull = source.chargeToFull;
        result.hasChargeToFull = source.hasChargeToFull;
        result.chargeRate = source.chargeRate;
        result.hasChargeRate = source.hasChargeRate;
        result.timeToFullNow = source.timeToFullNow;
    }
    return result;
}

PLPowerSourceReading PLPowerSourceMapper::reading(const QList<PLPowerSupplyDevice> &devices,
    PLTimeRemainingEstimator *estimator, PLConversionVoltages *voltages)
{
    const Result mapped = map(devices, voltages);
    PLPowerSourceReading reading;
    reading.powerSources = mapped.powerSources;
    reading.batteryProperties = mapped.batteryProperties;
    reading.batteries = mapped.batteries;
    if (mapped.externalPowerKnown)
        reading.externalPower = mapped.externalPower;
    // powerSources is non-empty exactly when some battery or UPS exists, which also makes
    // externalPower known whenever a sample is built; otherwise both estimates stay unknown.
    if (estimator && !mapped.powerSources.isEmpty()) {
        PLTimeRemainingEstimator::Sample sample;
        sample.externalPower = mapped.externalPower;
        sample.chargeLeft = mapped.chargeLeft;
        sample.hasChargeLeft = mapped.hasChargeLeft;
        sample.dischargeRate = mapped.dischargeRate;
        sample.hasDischargeRate = mapped.hasDischargeRate;
        sample.charging = mapped.charging;
        sample.chargeToFull = mapped.chargeToFull;
        sample.hasChargeToFull = mapped.hasChargeToFull;
        sample.chargeRate = mapped.chargeRate;
        sample.hasChargeRate = mapped.hasChargeRate;
        sample.timeToFullNow = mapped.timeToFullNow;
        reading.timeRemainingEstimate = estimator->estimate(sample);
        reading.timeToFullEstimate = estimator->timeToFull(sample);
    }
    return reading;
}
