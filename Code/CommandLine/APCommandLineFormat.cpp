/*
 * Formats numbers, durations and dates for the print-and-exit text output in the default locale.
 * Numbers go through QLocale and durations through the status tooltip's ap_durationText. Dates go
 * through ICU, which turns a skeleton into the locale's best pattern or formats a whole interval
 * at once.
 */
#include "APCommandLineFormat.h"

#include "APIcu.h"
#include "APStatusToolTip.h"

#include <QLocale>
#include <cmath>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/timezone.h>

QString APCommandLineFormat::number(double value, int decimals)
{
    // Fixed notation with exactly decimals digits after the point, using the locale's grouping and
    // decimal separators.
    return QLocale().toString(value, 'f', decimals);
}

QString APCommandLineFormat::duration(double seconds)
{
    // The status item's tooltip says it the same way.
    return ap_durationText(seconds);
}

std::unique_ptr<icu::SimpleDateFormat> APCommandLineFormat::dateFormatter(const QString &skeleton)
{
    // If the generator cannot be created or returns an empty pattern, the skeleton's own letters
    // are used as the pattern.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    QString pattern = skeleton;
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
    // When ICU cannot build an interval formatter, both ends are formatted separately and joined
    // with " - ", so nothing is said once.
    if (U_FAILURE(status)) {
        const std::unique_ptr<icu::SimpleDateFormat> single = dateFormatter(skeleton);
        return date(*single, from) + QStringLiteral(" - ") + date(*single, to);
    }
    // adoptTimeZone takes ownership of the zone, so both ends are shown in the default local time
    // zone.
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    const icu::DateInterval interval(APIcu::toUDate(from), APIcu::toUDate(to));
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(&interval, text, position, status);
    return APIcu::fromUnicode(text);
}
