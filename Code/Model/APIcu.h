#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

// The small bridge between Qt's and ICU's dates and strings that the
// history classes share.
namespace APIcu {

inline UDate toUDate(const QDateTime &date)
{
    return UDate(date.toMSecsSinceEpoch());
}

inline QDateTime fromUDate(UDate date)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(date));
}

inline icu::UnicodeString toUnicode(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

inline QString fromUnicode(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// The user's calendar in the default time zone; null only when ICU has no
// data at all.
std::unique_ptr<icu::Calendar> makeCalendar();

// A formatter with the default time zone and locale and the given ICU
// pattern. `locale` overrides the default (ISO texts use en_US_POSIX).
std::unique_ptr<icu::SimpleDateFormat> makeFormatter(
    const QString &pattern, const icu::Locale &locale = icu::Locale::getDefault());

QString format(icu::SimpleDateFormat &formatter, const QDateTime &date);
QString format(icu::SimpleDateFormat &formatter, UDate date);

// "2024-10-27T02:30:00+02:00": ISO 8601 with the default zone's offset at
// that moment.
QString isoDateWithOffset(const QDateTime &date);

} // namespace APIcu
