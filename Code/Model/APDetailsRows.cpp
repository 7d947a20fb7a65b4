/*
 * Builds the label/value rows of the battery details table from the battery model and a live
 * current reading, and the placeholder rows shown before a reading. Both lists take their labels
 * from the same small functions and give the seven rows in the same order. A null value becomes
 * "---" through row(), and unknown readings become "Unknown". Dates and numbers go through one
 * cached set of ICU formatters per thread, remade when the default locale's name changes.
 */
#include "APDetailsRows.h"

#include "APBattery.h"
#include "APIcu.h"
#include "APSystemBattery.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/decimfmt.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>

namespace {
const QString kMissing = QStringLiteral("---");
const QString kUnknown = QStringLiteral("Unknown");

QString cycles()
{
    return QStringLiteral("Cycles");
}
QString age()
{
    return QStringLiteral("Age");
}
QString manufactureDate()
{
    return QStringLiteral("Manufacture Date");
}
QString temperature()
{
    return QStringLiteral("Temperature");
}
QString powerUsage()
{
    return QStringLiteral("Power Usage");
}
QString chargingWith()
{
    return QStringLiteral("Charging With");
}
QString voltage()
{
    return QStringLiteral("Voltage");
}
QString amperage()
{
    return QStringLiteral("Amperage (mA)");
}

// The formatters are made once and remade only when the default locale
// changes under them; the table asks every second.
class Formatters
{
public:
    // Each thread keeps its own formatters, so no lock is needed. They are rebuilt when no date
    // formatter exists yet or the default locale's name differs from the one they were made for.
    static Formatters &current()
    {
        thread_local Formatters formatters;
        const icu::Locale &locale = icu::Locale::getDefault();
        if (!formatters.m_date || std::strcmp(formatters.m_localeName.c_str(), locale.getName()) != 0)
            formatters.rebuild(locale);
        return formatters;
    }

    QString date(const QDateTime &value)
    {
        // Without an ICU date formatter the date falls back to its ISO day form, year-month-day
        // with no time.
        if (!m_date)
            return value.date().toString(Qt::ISODate);
        // The zone can change while the program runs.
        m_date->adoptTimeZone(icu::TimeZone::createDefault());
        icu::UnicodeString text;
        m_date->format(APIcu::toUDate(value), text);
        return APIcu::fromUnicode(text);
    }

    QString number(double value)
    {
        // Without an ICU number formatter the value always gets one decimal in C form, so 57 reads
        // "57.0", where the locale path would give "57".
        if (!m_number)
            return QString::number(value, 'f', 1);
        icu::UnicodeString text;
        m_number->format(value, text);
        return APIcu::fromUnicode(text);
    }

private:
    void rebuild(const icu::Locale &locale)
    {
        m_localeName = locale.getName();
        m_date.reset(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
        // A failed number formatter is dropped, so number() uses its fallback; the date formatter
        // made just before is kept either way.
        UErrorCode status = U_ZERO_ERROR;
        m_number.reset(icu::NumberFormat::createInstance(locale, status));
        if (U_FAILURE(status)) {
            m_number.reset();
            return;
        }
        // Up to one fraction digit, none when it is zero, with half-even rounding: 2.25 reads
        // "2.2" and 2.75 reads "2.8".
        m_number->setMinimumFractionDigits(0);
        m_number->setMaximumFractionDigits(1);
        m_number->setMinimumIntegerDigits(1);
        m_number->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
    }

    std::string m_localeName;
    std::unique_ptr<icu::DateFormat> m_date;
    std::unique_ptr<icu::NumberFormat> m_number;
};

// A null value shows as "---"; an empty but non-null string stays empty.
APDetailsRows::Row row(const QString &label, const QString &value)
{
    return {label, value.isNull() ? kMissing : value};
}

// Each battery's rows carry its name, so that every label says on its own
// which battery it speaks of.
QStringList batteryLabels(const QString &name)
{
    return {name, name + QStringLiteral(" Health"), name + QStringLiteral(" Power")};
}

// The checks run in order: charging wins over fully charged. A battery that reports no current, or
// a current of zero or above, is "Idle".
QString batteryState(const APSystemBattery &battery)
{
    if (battery.isCharging)
        return QStringLiteral("Charging");
    if (battery.isFullyCharged)
        return QStringLiteral("Fully Charged");
    // A second battery often rests while the first one is used up.
    if (battery.amperage && *battery.amperage < 0)
        return QStringLiteral("Discharging");
    return QStringLiteral("Idle");
}
} // namespace

QString APDetailsRows::dateText(const QDateTime &date)
{
    return Formatters::current().date(date);
}

QString APDetailsRows::numberText(double value)
{
    return Formatters::current().number(value);
}

QString APDetailsRows::amperageText(const APBattery &battery, double realtimeAmperage)
{
    if (battery.isConnectedToPowerSource())
        return {};
    // On battery a reading of 1500 becomes "-1500 mA" unless the battery reports charging; a
    // reading that is already negative keeps its sign.
    double a = realtimeAmperage;
    if (a > 0 && !battery.isCharging())
        a = -a;
    return QString::asprintf("%0.0f mA", a);
}

QString APDetailsRows::temperatureText(const APBattery &battery)
{
    // Both scales go through numberText, so each shows at most one decimal, as in "30.5°C /
    // 86.9°F".
    if (!battery.hasTemperature())
        return kUnknown;
    return numberText(battery.temperatureCelsius()) + QStringLiteral("°C / ")
        + numberText(battery.temperatureFahrenheit()) + QStringLiteral("°F");
}

QList<APDetailsRows::Row> APDetailsRows::rows(const APBattery &battery, double realtimeAmperage)
{
    const QString watts = QString::asprintf("%0.1f Watts", battery.powerUsageWatts());
    const bool external = battery.isConnectedToPowerSource();
    const QString powerLabel = external ? chargingWith() : powerUsage();
    // On external power the row is labeled "Charging With" and shows "Fully Charged" once the
    // battery is full; otherwise it shows the wattage.
    const QString powerValue = external && battery.isFullyCharged() ? QStringLiteral("Fully Charged") : watts;
    const QString ageText = battery.ageTimeString();
    const QDateTime made = battery.manufactureDate();

    // The seven rows come in the same order as placeholderRows(), matching rowCount. Voltage
    // arrives in millivolts, so 11400 reads "11.40 V".
    QList<Row> result {
        row(cycles(), QString::number(battery.cycles())),
        row(age(), ageText.isNull() ? kUnknown : ageText),
        row(manufactureDate(), made.isValid() ? dateText(made) : kUnknown),
        row(temperature(), temperatureText(battery)),
        row(powerLabel, powerValue),
        row(voltage(), QString::asprintf("%0.2f V", double(battery.voltage()) / 1000.0)),
        row(amperage(), amperageText(battery, realtimeAmperage)),
    };
    result.append(batteryRows(battery.batteries()));
    return result;
}

QList<APDetailsRows::Row> APDetailsRows::batteryRows(const QList<APSystemBattery> &batteries)
{
    QList<Row> result;
    if (batteries.size() < 2)
        return result;
    const QString separator = QStringLiteral(" · ");
    for (const APSystemBattery &battery : batteries) {
        const QStringList labels = batteryLabels(battery.name);
        // Charge and health are fractions: a level of 0.574 rounds to 57 and reads "57%". A
        // missing one reads "Unknown".
        const QString charge = battery.chargeLevel
            ? numberText(std::round(*battery.chargeLevel * 100.0)) + QLatin1Char('%')
            : kUnknown;
        QString health
            = battery.health ? numberText(std::round(*battery.health * 100.0)) + QLatin1Char('%') : kUnknown;
        // Cycles join the health row only when reported, as in "92% · 312 Cycles".
        if (battery.cycles)
            health += separator + QString::number(*battery.cycles) + QStringLiteral(" Cycles");
        // Power lists only what the battery reports; with neither watts nor voltage the row reads
        // "Unknown".
        QStringList power;
        if (const std::optional<double> watts = battery.powerUsageWatts())
            power << QString::asprintf("%0.1f Watts", *watts);
        if (battery.voltage)
            power << QString::asprintf("%0.2f V", double(*battery.voltage) / 1000.0);
        result.append(row(labels[0], charge + separator + batteryState(battery)));
        result.append(row(labels[1], health));
        result.append(row(labels[2], power.isEmpty() ? kUnknown : power.join(separator)));
    }
    return result;
}

QList<APDetailsRows::Row> APDetailsRows::placeholderRows()
{
    QList<Row> result;
    for (const QString &label :
        {cycles(), age(), manufactureDate(), temperature(), powerUsage(), voltage(), amperage()})
        result.append({label, kMissing});
    return result;
}

QList<APDetailsRows::Row> APDetailsRows::placeholderRows(const QStringList &batteryNames)
{
    QList<Row> result = placeholderRows();
    // As in batteryRows, one name or none adds no per-battery rows; with two names, six rows
    // follow in the order of the names.
    if (batteryNames.size() < 2)
        return result;
    for (const QString &name : batteryNames)
        for (const QString &label : batteryLabels(name))
            result.append({label, kMissing});
    return result;
}
