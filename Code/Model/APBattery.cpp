/*
 * Turns the power sources' readings into the battery figures the app shows. Readings come from the
 * owned PLPowerSources: one at construction, then one with each change report and on each update()
 * or updateBatteryProperties(). applyReading() copies a reading into fields, then tells the
 * delegate and emits valuesDidChange. The realtime and info-dict calls read again but change only
 * the presence flag and the stored internal-battery description. Static helpers unpack the
 * manufacture date and format ages and minute counts.
 */
#include "APBattery.h"

#include "PLClock.h"
#include "PLLogCategories.h"
#include "PLPowerSources.h"
#include "PLSharedInstance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace Keys = PLPowerSourceKeys;

namespace {
// A full battery that still says it is charging shows 99 %. Both figures are
// single precision on purpose: the shown values (0.9900000095367432, and
// 85.99999856948853 °F for 30 °C) have always been these.
constexpr double kFullButCharging = double(0.99f);
constexpr double kFahrenheitFactor = double(1.8f);
// Above this the reading is an unsigned 16-bit value of a negative current.
constexpr qint64 kInstantAmperageWrap = 60000;

// A missing key or a non-numeric value reads as 0 through QVariant's conversion.
qint64 integerValue(const QVariantMap &map, const QString &key)
{
    return map.value(key).toLongLong();
}

quint64 unsignedValue(const QVariantMap &map, const QString &key)
{
    const qint64 value = integerValue(map, key);
    // Negative figures become 0 instead of wrapping to huge unsigned values.
    return value > 0 ? quint64(value) : 0;
}

// "%0.0f" as C formats it: to nearest, exact halves to even.
QString roundedTenths(double tenths)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.0f", tenths);
    return QString::fromLatin1(buffer);
}
} // namespace

APBattery *APBattery::sharedInstance()
{
    return PLSharedInstance<APBattery>::current();
}

APBattery::APBattery(std::unique_ptr<PLPowerSources> powerSources, QObject *parent)
    : QObject(parent)
    , m_powerSources(std::move(powerSources))
{
    // A change report comes with the reading that found the change: one
    // reading per report, not a second one right after it.
    connect(m_powerSources.get(), &PLPowerSources::powerSourcesChanged, this,
        [this] { applyLatestReading(m_powerSources->lastReading()); });
    // Relayed signal to signal; the model does no work of its own on a tick.
    connect(m_powerSources.get(), &PLPowerSources::ticked, this, &APBattery::didTick);
    // No delegate can be set yet, so this first refresh only emits valuesDidChange, before any
    // outside receiver can have connected.
    update();
}

APBattery::~APBattery() = default;

void APBattery::update()
{
    applyLatestReading(m_powerSources->read());
}

void APBattery::applyLatestReading(const PLPowerSourceReading &reading)
{
    // When there is no source, the earlier figures stay as they were and only the flag drops.
    m_hasPowerSource = !reading.powerSources.isEmpty();
    if (reading.powerSources.isEmpty()) {
        qCWarning(lcBattery).noquote() << QStringLiteral("No battery installed!");
        return;
    }
    applyReading(reading);
}

void APBattery::updateBatteryProperties()
{
    // Unlike update(), an empty reading is applied too: most figures fall back to 0 or false, and
    // the delegate is still told.
    applyReading(m_powerSources->read());
}

void APBattery::applyReading(const PLPowerSourceReading &reading)
{
    // One reading stands for every look at the system in this refresh, so
    // the figures of one refresh never mix two moments.
    std::optional<QVariantMap> data;
    if (!reading.powerSources.isEmpty()) {
        storeBatteryInfoDict(reading);
        data = reading.batteryProperties;
    }
    // Without any power source d is empty, so each lookup below yields false or 0.
    const QVariantMap d = data.value_or(QVariantMap());
    m_batteries = APSystemBattery::listFrom(data ? reading.batteries : QList<QVariantMap>());

    m_isCharging = d.value(Keys::registryIsCharging).toBool();
    m_isFullyCharged = d.value(Keys::registryFullyCharged).toBool();
    m_timeRemainingEstimate = reading.timeRemainingEstimate;
    // External power is inferred only from the unlimited remaining-time marker, not from the
    // charging flag.
    m_isConnectedToPowerSource = m_timeRemainingEstimate == PLTimeRemainingUnlimited;
    m_timeToFull = m_isCharging ? reading.timeToFullEstimate : PLTimeRemainingUnknown;
    m_cycles = unsignedValue(d, Keys::registryCycleCount);
    m_maxCapacity = unsignedValue(d, Keys::registryDesignCapacity);
    m_maxCharge = unsignedValue(d, Keys::registryMaxCapacity);
    m_currentCharge = unsignedValue(d, Keys::registryCurrentCapacity);
    // Presence is kept apart from the value, so that a real reading of 0 still counts as a level
    // and a missing key does not.
    m_hasCurrentCharge = d.contains(Keys::registryCurrentCapacity);

    m_hasTemperature = d.contains(Keys::registryTemperature);
    if (m_hasTemperature) {
        // The registry gives hundredths of a degree: 2950 gives 29.5 °C and about 85.1 °F.
        const double t = d.value(Keys::registryTemperature).toDouble() / 100.0;
        m_temperatureCelsius = t;
        m_temperatureFahrenheit = t * kFahrenheitFactor + 32.0;
    } else {
        m_temperatureCelsius = 0;
        m_temperatureFahrenheit = 0;
    }

    m_manufactureDate = manufactureDateFromInteger(unsignedValue(d, Keys::registryManufactureDate));
    m_ageTimeString = timeStringFromDate(m_manufactureDate);

    // Voltage and current pass through single precision, as the power
    // figure has always been worked out.
    const double volts = double(d.value(Keys::registryVoltage).toFloat()) / 1000.0;
    const double amperes = double(d.value(Keys::registryAmperage).toFloat()) / 1000.0;
    m_powerUsageWatts = std::fabs(amperes * volts);
    m_voltage = integerValue(d, Keys::registryVoltage);

    // The first power source's health, whatever its kind.
    if (!reading.powerSources.isEmpty())
        m_osxHealth = reading.powerSources.first().value(Keys::healthCondition).toString();

    // A UPS figure counts only when no internal battery is listed. Finding one clears any UPS
    // value already taken and ends the scan; otherwise the first UPS that has a capacity wins.
    m_upsPercent.reset();
    for (const QVariantMap &description : reading.powerSources) {
        if (description.value(Keys::type).toString() == Keys::internalBatteryType) {
            m_upsPercent.reset();
            break;
        }
        if (!m_upsPercent && description.value(Keys::type).toString() == Keys::upsType
            && description.contains(Keys::currentCapacity))
            m_upsPercent = integerValue(description, Keys::currentCapacity);
    }

    // For example, 7000 mAh full against a 4000 mAh design is 175 %, which is logged and shown as
    // 150 %.
    const bool implausibleHealth
        = m_maxCapacity > 0 && double(m_maxCharge) / double(m_maxCapacity) > kHighestHealth;
    if (implausibleHealth && !m_loggedImplausibleHealth)
        qCDebug(lcBattery).noquote() << QStringLiteral(
            "The battery's full charge (%1 mAh) is %2 % of its design capacity "
            "(%3 mAh); its health is shown as %4 %")
                                            .arg(m_maxCharge)
                                            .arg(
                                                qRound64(100.0 * double(m_maxCharge) / double(m_maxCapacity)))
                                            .arg(m_maxCapacity)
                                            .arg(qRound(kHighestHealth * 100));
    // Keeping this refresh's verdict, not a latch, lets the message appear again after the figure
    // has once been plausible.
    m_loggedImplausibleHealth = implausibleHealth;

    if (m_delegate)
        m_delegate->batteryValuesDidChange(this);
    Q_EMIT valuesDidChange();
}

bool APBattery::hasBatteryInstalled() const
{
    // From the last reading: asked by the title, the rules and the recorder,
    // none of which is worth a read of its own.
    return m_hasPowerSource;
}

double APBattery::chargeLevel() const
{
    // The stored description outlives readings without an internal battery, so its percentage
    // comes first. For example, 87 gives 0.87; after it come the UPS figure, then current over
    // full charge.
    if (m_batteryInfoDict.contains(Keys::currentCapacity))
        return double(integerValue(m_batteryInfoDict, Keys::currentCapacity)) / 100.0;
    if (m_upsPercent)
        return double(*m_upsPercent) / 100.0;
    if (m_currentCharge == 0 || m_maxCharge == 0)
        return 0;
    const double x = double(m_currentCharge) / double(m_maxCharge);
    // Only an exactly full ratio is adjusted; 0.995 comes back as it is.
    if (x != 1.0)
        return x;
    return m_isCharging ? kFullButCharging : 1.0;
}

bool APBattery::hasChargeLevel() const
{
    return m_batteryInfoDict.contains(Keys::currentCapacity) || m_upsPercent
        || (m_hasCurrentCharge && m_maxCharge > 0);
}

bool APBattery::hasHealth() const
{
    return m_maxCharge > 0 && m_maxCapacity > 0;
}

double APBattery::health() const
{
    if (m_maxCharge == 0 || m_maxCapacity == 0)
        return 0;
    // A full charge far beyond the design is a broken figure, not a battery
    // in better than new condition.
    return std::min(kHighestHealth, double(m_maxCharge) / double(m_maxCapacity));
}

double APBattery::powerUsageRealtime()
{
    // Asked every second: only the current is read again, not the whole
    // battery.
    const PLPowerSourceReading reading = m_powerSources->readRealtime();
    // Only the flag and the stored description change here; no other field is touched and nothing
    // is emitted.
    m_hasPowerSource = !reading.powerSources.isEmpty();
    if (reading.powerSources.isEmpty())
        return 0;
    storeBatteryInfoDict(reading);
    return instantAmperage(reading);
}

double APBattery::lastPowerUsageRealtime()
{
    // Reads nothing and changes no field.
    return instantAmperage(m_powerSources->lastReading());
}

double APBattery::instantAmperage(const PLPowerSourceReading &reading)
{
    const std::optional<QVariantMap> &data = reading.batteryProperties;
    if (reading.powerSources.isEmpty() || !data || !data->contains(Keys::registryInstantAmperage))
        return 0;
    const qint64 a = integerValue(*data, Keys::registryInstantAmperage);
    // Values up to 60000 pass through unchanged, and larger ones become 65535 - a, so 65035 gives
    // 500.
    return double(a <= kInstantAmperageWrap ? a : 65535 - a);
}

// Reads like update() but applies no figures and tells no one.
std::optional<QVariantMap> APBattery::getBatteryData()
{
    const PLPowerSourceReading reading = m_powerSources->read();
    if (reading.powerSources.isEmpty())
        return std::nullopt;
    storeBatteryInfoDict(reading);
    return reading.batteryProperties;
}

void APBattery::updateBatteryInfoDict()
{
    storeBatteryInfoDict(m_powerSources->read());
}

void APBattery::storeBatteryInfoDict(const PLPowerSourceReading &reading)
{
    // The description is never cleared: a reading with no internal battery leaves the previous one
    // in place.
    m_hasPowerSource = !reading.powerSources.isEmpty();
    // Every internal battery is visited; the last one wins.
    for (const QVariantMap &description : reading.powerSources)
        if (description.value(Keys::type).toString() == Keys::internalBatteryType)
            m_batteryInfoDict = description;
}

QDateTime APBattery::manufactureDateFromInteger(quint64 packed)
{
    if (packed == 0)
        return {};
    // For example, 20591 unpacks to day 15, month 3 and 40 years since 1980, giving 15 March 2020.
    const int day = int(packed & 0x1F);
    const int month = int((packed >> 5) & 0x0F);
    const quint64 yearsSince1980 = packed >> 9;
    // Bounds the year before it becomes an int; a day or month of 0, or a month above 12, fails
    // isValid() below.
    if (yearsSince1980 > 8000)
        return {};
    const QDate date(1980 + int(yearsSince1980), month, day);
    if (!date.isValid())
        return {};
    return date.startOfDay();
}

QString APBattery::timeStringFromDate(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // Both sides are in local time, so calendar boundaries follow the user's zone.
    const QDateTime nowLocal = PLClock::now().toLocalTime();
    const QDateTime startLocal = date.toLocalTime();
    if (startLocal >= nowLocal)
        return {};

    // Whole calendar units from the date to now, largest first, counted on
    // the local calendar and clock.
    const QDate start = startLocal.date();
    const QDate now = nowLocal.date();
    const int startSecond = startLocal.time().msecsSinceStartOfDay() / 1000;
    const int nowSecond = nowLocal.time().msecsSinceStartOfDay() / 1000;
    // A day counts as reached when it is before today, or is today and the start's time of day has
    // passed.
    auto reached = [&](const QDate &day) { return day < now || (day == now && startSecond <= nowSecond); };

    int years = now.year() - start.year();
    // Starts from the year difference and steps back while that anniversary is still ahead; 15
    // March 2020 to 10 January 2023 gives 2.
    while (years > 0 && !reached(start.addYears(years)))
        --years;
    QDate mark = start.addYears(years);
    int months = 0;
    while (months < 12 && reached(mark.addMonths(months + 1)))
        ++months;
    mark = mark.addMonths(months);
    // Calendar days since the last month mark, one fewer when the last day's time of day has not
    // yet come.
    qint64 wholeDays = std::max<qint64>(0, mark.daysTo(now));
    if (wholeDays > 0 && !reached(mark.addDays(wholeDays)))
        --wholeDays;
    mark = mark.addDays(wholeDays);
    // The time left over after whole days, from which whole hours are taken.
    const qint64 seconds = mark.daysTo(now) * 86400 + nowSecond - startSecond;
    const qint64 hours = seconds / 3600;

    QString number;
    QString unit;
    if (years > 0) {
        // Months become tenths of a year printed as an integer: 2 years and 6 months gives "2.5
        // years", and 11 months gives 9.17, printed as "9".
        number = QString::number(years) + QLatin1Char('.') + roundedTenths(double(months) / 12.0 * 10.0);
        unit = QStringLiteral("year");
    } else if (months > 0) {
        // Days count against a nominal 30-day month, so 30 days into a 31-day month prints a tenth
        // of "10", as in "1.10 months".
        number = QString::number(months) + QLatin1Char('.') + roundedTenths(double(wholeDays) / 30.0 * 10.0);
        unit = QStringLiteral("month");
    } else if (wholeDays > 0) {
        number = QString::number(wholeDays) + QLatin1Char('.') + roundedTenths(double(hours) / 24.0 * 10.0);
        unit = QStringLiteral("day");
    } else if (hours > 0) {
        // At least an hour but less than a day reads as a fixed phrase with no number.
        return QStringLiteral("Brand new");
    } else {
        return {};
    }
    return number + QLatin1Char(' ') + unit + QLatin1Char('s');
}

QString APBattery::timeStringWithMinutes(double x)
{
    // Exactly 0 gives "0"; a negative, NaN or infinite value falls to 0 below and prints as "0h
    // 0m".
    if (x == 0)
        return QStringLiteral("0");
    if (!std::isfinite(x) || x < 0)
        x = 0;
    // The cap keeps the int32_t conversion below in range.
    x = std::min(x, 2147483647.0);
    const long days = long(x / 1440.0);
    // Hours are the total, not hours within the day; the form with days takes them modulo 24.
    const long hours = long(x / 60.0);
    const long minutes = long(std::int32_t(x)) % 60;
    if (days > 0)
        return QString::asprintf("%ldd %ldh %ldm", days, hours % 24, minutes);
    return QString::asprintf("%ldh %ldm", hours, minutes);
}

#include "moc_APBattery.cpp"
