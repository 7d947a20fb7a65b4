/*
 * Builds the charge-history pages: picks the local-time window of a day or week page, reads the
 * snapshots in it from the store, averages them into plotted points, and renders times, ranges and
 * spoken readings in the user's locale through ICU. calculate() feeds points(), whose result feeds
 * chargeRange() and readings(). Each point carries whether a gap in the data lies before it, which
 * both the chart line and the readings use to break runs.
 */
#include "APChargeHistory.h"

#include "APIcu.h"
#include "APSnapshot.h"
#include "APSnapshotPredicate.h"
#include "APSnapshotStore.h"

#include <QLocale>
#include <cmath>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/timezone.h>

namespace {

// Asks ICU for the locale's best pattern for a skeleton; on any ICU failure or an empty answer the
// skeleton itself serves as the pattern.
QString bestPattern(const QString &skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status))
        return skeleton;
    const icu::UnicodeString best = generator->getBestPattern(APIcu::toUnicode(skeleton), status);
    return U_SUCCESS(status) && !best.isEmpty() ? APIcu::fromUnicode(best) : skeleton;
}

QString formatSkeleton(const QString &skeleton, const QDateTime &date)
{
    const std::unique_ptr<icu::SimpleDateFormat> formatter = APIcu::makeFormatter(bestPattern(skeleton));
    // Without a formatter the date falls back to ISO form rather than to an empty string.
    return formatter ? APIcu::format(*formatter, date) : date.toString(Qt::ISODate);
}

// A day page spans two dates: the weekday tells them apart.
QString pointSkeleton(APChargeHistory::Span span)
{
    return span == APChargeHistory::Day ? QStringLiteral("EEEjm") : QStringLiteral("MMMEdjm");
}

// Running sums for one plotted point: the point is the mean date and mean charge of the snapshots
// it gathers.
struct Bucket
{
    double dateSum = 0;
    double chargeSum = 0;
    int count = 0;
    bool gapBefore = false;
};

} // namespace

QDateTime APChargePoint::dateTime() const
{
    // Dates are seconds since the epoch as doubles; rounding to whole milliseconds keeps
    // fractional seconds.
    return QDateTime::fromMSecsSinceEpoch(std::llround(date * 1000.0));
}

std::optional<APChargeHistory::Span> APChargeHistory::spanNamed(const QString &name)
{
    if (name == QLatin1String("day"))
        return Day;
    if (name == QLatin1String("week"))
        return Week;
    return std::nullopt;
}

QString APChargeHistory::nameOfSpan(Span span)
{
    return span == Day ? QStringLiteral("day") : QStringLiteral("week");
}

QStringList APChargeHistory::spanNames()
{
    return {nameOfSpan(Day), nameOfSpan(Week)};
}

double APChargeHistory::spanSeconds(Span span)
{
    return span == Day ? 86400.0 : 7 * 86400.0;
}

double APChargeHistory::pointSeconds(Span span)
{
    return span == Day ? 60.0 : kGapSeconds;
}

// Page 0 ends at the next full local hour; each higher page steps one whole span further back. At
// 14:20 a day page 0 runs 15:00 yesterday to 15:00 today, and page 1 the day before that.
APDateRange APChargeHistory::dateRange(Span span, int page, const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QDateTime hour(local.date(), QTime(local.time().hour(), 0));
    // Whole hours back from the next full hour, so that the time axis
    // keeps its marks while the page is open.
    const QDateTime end = hour.addSecs(3600).addSecs(-qint64(spanSeconds(span)) * page);
    return APDateRange(end.addSecs(-qint64(spanSeconds(span))), end);
}

QString APChargeHistory::rangeLabel(const APDateRange &range)
{
    const QString skeleton = QStringLiteral("MMMdjm");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateIntervalFormat> formatter(icu::DateIntervalFormat::createInstance(
        APIcu::toUnicode(skeleton), icu::Locale::getDefault(), status));
    // If ICU cannot build an interval formatter, the two ends are formatted separately and joined
    // with a dash.
    if (U_FAILURE(status) || !formatter)
        return formatSkeleton(skeleton, range.startDate()) + QStringLiteral(" – ")
            + formatSkeleton(skeleton, range.endDate());
    formatter->adoptTimeZone(icu::TimeZone::createDefault());
    const icu::DateInterval interval(APIcu::toUDate(range.startDate()), APIcu::toUDate(range.endDate()));
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter->format(&interval, text, position, status);
    return APIcu::fromUnicode(text);
}

QString APChargeHistory::pointTimeText(Span span, double date)
{
    const APChargePoint point {date, 0, false};
    // A day page spans two dates: the weekday tells them apart.
    return formatSkeleton(
        span == Day ? QStringLiteral("EEEjm") : QStringLiteral("MMMEdjm"), point.dateTime());
}

// Rounds to a whole percent in the user's locale, so 79.6 reads "80%".
QString APChargeHistory::chargeText(double charge)
{
    return QLocale().toString(std::round(charge), 'f', 0) + QLatin1Char('%');
}

// Snapshots are expected in date order: each is put in the bucket of its time slot, width seconds
// wide, and a new point starts at every change of slot or at every jump of more than kGapSeconds
// since the previous usable snapshot, which marks that point as after a gap. On a day page,
// snapshots at seconds 120 and 150 share slot 2 and give one point at 135.
QList<APChargePoint> APChargeHistory::points(const std::vector<APSnapshot> &snapshots, Span span)
{
    const double width = pointSeconds(span);
    QList<APChargePoint> result;
    std::optional<double> previousDate;
    std::optional<double> bucketKey;
    Bucket bucket;
    auto flush = [&] {
        if (bucket.count > 0)
            result.append({bucket.dateSum / bucket.count, bucket.chargeSum / bucket.count, bucket.gapBefore});
        bucket = Bucket();
    };
    for (const APSnapshot &snapshot : snapshots) {
        // An unknown level is no level: it draws nothing, not a drop to 0 %.
        if (!snapshot.chargeLevel || !std::isfinite(*snapshot.chargeLevel))
            continue;
        const double key = std::floor(snapshot.date / width);
        const bool gap = previousDate && snapshot.date - *previousDate > kGapSeconds;
        if (!bucketKey || key != *bucketKey || gap) {
            flush();
            bucketKey = key;
            bucket.gapBefore = gap;
        }
        bucket.dateSum += snapshot.date;
        // Readings outside 0 to 100 are clamped before averaging: 101.5 counts as 100.
        bucket.chargeSum += std::clamp(*snapshot.chargeLevel, 0.0, 100.0);
        ++bucket.count;
        previousDate = snapshot.date;
    }
    flush();
    return result;
}

QList<APChargePoint> APChargeHistory::calculate(
    const APSnapshotStore *store, const APDateRange &range, Span span)
{
    if (!store)
        return {};
    // The end belongs to the next page.
    const double start = double(range.startDate().toMSecsSinceEpoch()) / 1000.0;
    // Snapshot dates are in seconds, so the page's millisecond bounds are divided by 1000.
    const double end = double(range.endDate().toMSecsSinceEpoch()) / 1000.0 - 0.001;
    const std::vector<APSnapshot> snapshots
        = store->find(APSnapshotPredicate::dateRange(start, end), APSnapshotStore::Columns::PowerState);
    return points(snapshots, span);
}

// The lowest and highest charge among the points, as (min, max); none when there are no points.
std::optional<std::pair<double, double>> APChargeHistory::chargeRange(const QList<APChargePoint> &points)
{
    if (points.isEmpty())
        return std::nullopt;
    std::pair<double, double> range {points.first().charge, points.first().charge};
    for (const APChargePoint &point : points) {
        range.first = std::min(range.first, point.charge);
        range.second = std::max(range.second, point.charge);
    }
    return range;
}

QStringList APChargeHistory::readings(const QList<APChargePoint> &points, Span span)
{
    // Readings are thinned to the first point of each local clock block, one hour on a day page
    // and six on a week page.
    const int hoursPerReading = span == Day ? 1 : 6;
    // One formatter for every line: making one costs more than the lines.
    const std::unique_ptr<icu::SimpleDateFormat> formatter
        = APIcu::makeFormatter(bestPattern(pointSkeleton(span)));
    QStringList lines;
    std::optional<qint64> lastBlock;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QDateTime local = points[i].dateTime().toLocalTime();
        // The block number is hours since the Julian epoch divided by the block length: on a week
        // page 07:10 and 11:50 of one day both fall in block day × 4 + 1, so only 07:10 is read
        // unless 11:50 ends a run.
        const qint64 block
            = local.date().toJulianDay() * 24 / hoursPerReading + local.time().hour() / hoursPerReading;
        // The point before a gap too: where the line stops is worth hearing.
        const bool endOfRun = i + 1 == points.size() || points[i + 1].gapBefore;
        if (block == lastBlock && !endOfRun)
            continue;
        lastBlock = block;
        QString line
            = pointTimeText(span, points[i].date) + QStringLiteral(": ") + chargeText(points[i].charge);
        if (points[i].gapBefore)
            line += QStringLiteral(" (after a gap)");
        lines << line;
    }
    return lines;
}
