/*
 * Creates the ICU calendars and date formatters the history code uses, each set to the default
 * time zone, and formats Qt dates through them. `isoDateWithOffset` keeps one formatter per
 * thread. On every later call it hands that formatter the current default zone, so a zone change
 * shows up in the offset.
 */
#include "APIcu.h"

#include "PLLogCategories.h"

#include <unicode/timezone.h>

namespace APIcu {

std::unique_ptr<icu::Calendar> makeCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createDefault(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) {
        qCCritical(lcHistory).noquote()
            << QStringLiteral("No calendar available: %1").arg(QString::fromLatin1(u_errorName(status)));
        // The failure is logged and null returned, so callers must check the pointer before use.
        return nullptr;
    }
    return calendar;
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const QString &pattern, const icu::Locale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), locale, status);
    if (U_FAILURE(status)) {
        // A pattern ICU rejects formats as the empty string rather than not at all.
        status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(), locale, status);
    }
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    return formatter;
}

QString format(icu::SimpleDateFormat &formatter, UDate date)
{
    icu::UnicodeString text;
    formatter.format(date, text);
    return fromUnicode(text);
}

QString format(icu::SimpleDateFormat &formatter, const QDateTime &date)
{
    return format(formatter, toUDate(date));
}

QString isoDateWithOffset(const QDateTime &date)
{
    // Each thread has its own formatter, so no two threads ever format through the same object.
    thread_local std::unique_ptr<icu::SimpleDateFormat> formatter;
    if (!formatter)
        formatter = makeFormatter(QStringLiteral("yyyy-MM-dd'T'HH:mm:ssxxx"), icu::Locale("en_US_POSIX"));
    else
        formatter->adoptTimeZone(icu::TimeZone::createDefault());
    return format(*formatter, date);
}

} // namespace APIcu
