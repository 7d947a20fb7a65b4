/*
 * Turns command-line values into text for the default locale: numbers with fixed decimals,
 * durations in days, hours and minutes, and dates through ICU. A date skeleton is first resolved
 * to the locale's best pattern. A date range goes through ICU's interval formatter, or becomes two
 * single dates when that formatter cannot be made.
 */
#include "APCommandLineFormat.h"

#include "APIcu.h"

#include <QLocale>
#include <cmath>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/timezone.h>

QString APCommandLineFormat::number(double value, int decimals)
{
    // Fixed notation with the locale's separators, so 1234.5 with one decimal reads 1,234.5 in an
    // English locale.
    return QLocale().toString(value, 'f', decimals);
}

QString APCommandLineFormat::duration(double seconds)
{
    // Zero, negative, NaN and infinite spans all read as 0 min.
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0 min");
    if (seconds < 60)
        return QStringLiteral("< 1 min");
    // Rounds to whole minutes before splitting: 90061 seconds is 1501 minutes, giving 1501 / 1440
    // = 1 d, (1501 / 60) % 24 = 1 h and 1501 % 60 = 1 min.
    const qint64 totalMinutes = qint64(std::llround(seconds / 60.0));
    const qint64 days = totalMinutes / (24 * 60);
    const qint64 hours = (totalMinutes / 60) % 24;
    const qint64 minutes = totalMinutes % 60;
    const QLocale locale;
    QString text;
    if (days > 0)
        text += locale.toString(days) + QStringLiteral(" d ");
    // Hours show whenever days do, so 1440 minutes prints as 1 d 0 h 0 min.
    if (days > 0 || hours > 0)
        text += locale.toString(hours) + QStringLiteral(" h ");
    text += locale.toString(minutes) + QStringLiteral(" min");
    return text;
}

std::unique_ptr<icu::SimpleDateFormat> APCommandLineFormat::dateFormatter(const QString &skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    QString pattern = skeleton;
    // If the generator or its lookup fails, or the best pattern is empty, the skeleton itself is
    // used as the pattern.
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(APIcu::toUnicode(skeleton), status);
        if (U_SUCCESS(status) && !best.isEmpty())
            pattern = APIcu::fromUnicode(best);
    }
    return APIcu::makeFormatter(pattern);
}

QString APCommandLineFormat::date(icu::SimpleDateFormat &formatter, const QDateTime &date)
{
    return APIcu::format(formatter, date);
}

QString APCommandLineFormat::dateInterval(const QString &skeleton, const QDateTime &from, const QDateTime &to)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateIntervalFormat> formatter(icu::DateIntervalFormat::createInstance(
        APIcu::toUnicode(skeleton), icu::Locale::getDefault(), status));
    // Without an interval formatter the range is the two dates formatted alone and joined by a
    // dash.
    if (U_FAILURE(status)) {
        const std::unique_ptr<icu::SimpleDateFormat> single = dateFormatter(skeleton);
        return date(*single, from) + QStringLiteral(" - ") + date(*single, to);
    }
    // The formatter takes ownership of the newly created default zone, so both ends are formatted
    // in the default time zone.
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    const icu::DateInterval interval(APIcu::toUDate(from), APIcu::toUDate(to));
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(&interval, text, position, status);
    return APIcu::fromUnicode(text);
}
