/*
 * Turns a span of seconds into space-separated fields from years down to minutes, plus seconds
 * when they are on. Each value is floored, with at most maxFields fields.
 */
#include "MWTimeFormatter.h"

#include <QStringList>
#include <cmath>

namespace {
constexpr double kYear = 31557600.0; // 365.25 days
constexpr double kDay = 86400.0;
constexpr double kHour = 3600.0;
constexpr double kMinute = 60.0;

// The running value passes through single precision before each remainder,
// as the texts have always done; spans past 2^24 s may lose a second.
double singlePrecisionRemainder(double value, double unit)
{
    return std::fmod(double(float(value)), unit);
}
} // namespace

QString MWTimeFormatter::timeStringWithValue(double value, const QString &suffix)
{
    return QString::asprintf("%0.0f", std::floor(value)) + suffix;
}

QString MWTimeFormatter::stringFromTimeInterval(double seconds) const
{
    // Zero, negative values and NaN all fail this test and give "0s".
    if (!(seconds > 0))
        return timeStringWithValue(0, QStringLiteral("s"));

    double a = std::round(seconds);
    QStringList parts;
    long budget = m_maxFields;

    if (a >= kYear) {
        parts << timeStringWithValue(a / kYear, QStringLiteral("year"));
        a = singlePrecisionRemainder(a, kYear);
        --budget;
    }
    const struct
    {
        double unit;
        const char *suffix;
    } units[] = {{kDay, "d"}, {kHour, "h"}, {kMinute, "m"}};
    for (const auto &u : units) {
        // A unit larger than the remainder spends no budget. For example, 90061 s gives 1d, 1h and
        // 1m, leaving 1 s that shows only if seconds are on.
        if (budget != 0 && a >= u.unit) {
            parts << timeStringWithValue(a / u.unit, QString::fromLatin1(u.suffix));
            a = singlePrecisionRemainder(a, u.unit);
            --budget;
        }
    }
    if (a > 0 && budget != 0 && m_showsSeconds)
        parts << timeStringWithValue(a, QStringLiteral("s"));

    // For example, 30 s with seconds off adds no field and falls back to "0s".
    if (parts.isEmpty())
        return timeStringWithValue(0, QStringLiteral("s"));
    return parts.join(QLatin1Char(' '));
}
