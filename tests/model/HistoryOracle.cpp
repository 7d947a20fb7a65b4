/*
 * Builds the expected power-history chart by the slow route: one store query per category (on
 * battery, charging, fully charged) within the range, each snapshot bucketed under a date key
 * formatted for the interval. Inside a bucket it sums the gaps under 100 s between consecutive
 * snapshots of that category. It then adds a zero entry for every step the range enumerates.
 * keyDict records the first seconds value seen for each key. Each key becomes one item dated by
 * that value, holding the three sums, and the items are sorted by date. A missing range gives an
 * empty list.
 */
#include "HistoryOracle.h"

#include "APDateEnumerator.h"
#include "APSnapshotStore.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace {

// A fresh formatter for every key, on purpose: nothing cached, nothing clever.
QString formatKey(double seconds, int interval)
{
    // Interval 0 to 4 picks hour, day, week-of-year, month or year; any other value falls back to
    // the day pattern.
    static const char *const formats[] = {"yyyy-MM-dd HH", "yyyy-MM-dd", "ww", "yyyy-MM", "yyyy"};
    const char *pattern = interval >= 0 && interval <= 4 ? formats[interval] : "yyyy-MM-dd";
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale::getDefault(), status);
    // The default zone makes keys follow the process's local time, as the date ranges do.
    formatter.adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString text;
    // ICU dates are milliseconds since the epoch.
    formatter.format(seconds * 1000.0, text);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

double stepOf(int interval)
{
    // Interval 4 steps by about 365.24 days in seconds; intervals 1 to 3 step by a day, so a key
    // is revisited until its period ends.
    return interval == 0 ? 3600.0 : interval == 4 ? 31556926.0 : 86400.0;
}

} // namespace

QList<APChartItem> historyOracle(
    const APSnapshotStore &store, const std::optional<APDateRange> &range, int interval)
{
    QMap<QString, double> keyDict;
    // The first seconds value wins, so a key's date depends on call order: battery, then charging,
    // then fully charged, and snapshots before enumerated steps.
    auto keyForDate = [&](double seconds) {
        const QString key = formatKey(seconds, interval);
        if (!keyDict.contains(key))
            keyDict.insert(key, seconds);
        return key;
    };
    auto calculateDateWithPredicate = [&](const APSnapshotPredicate &category) {
        QMap<QString, double> data;
        if (!range)
            return data;
        const auto condition = APSnapshotPredicate::andPredicate(
            APSnapshotPredicate::dateRange(range->startDate(), range->endDate()), category);
        std::optional<double> lastDate;
        for (const APSnapshot &s : store.find(condition)) {
            const QString key = keyForDate(s.date);
            if (!data.contains(key))
                data.insert(key, 0.0);
            if (lastDate) {
                // The gap runs from the previous snapshot of the same category, even one in
                // another key, and is credited to the current key; gaps of 100 s or more add
                // nothing.
                const double gap = s.date - *lastDate;
                if (gap < 100.0)
                    data[key] = gap + double(float(data.value(key)));
            }
            lastDate = s.date;
        }
        APDateEnumerator::enumerateWithDateRange(
            *range, stepOf(interval), [&](const QDateTime &date, bool *) {
                const QString key = keyForDate(double(date.toMSecsSinceEpoch()) / 1000.0);
                if (!data.contains(key))
                    data.insert(key, 0.0);
            });
        return data;
    };

    const QMap<QString, double> battery = calculateDateWithPredicate(APSnapshotPredicate::onBattery());
    const QMap<QString, double> charging = calculateDateWithPredicate(APSnapshotPredicate::charging());
    const QMap<QString, double> full = calculateDateWithPredicate(APSnapshotPredicate::fullyCharged());

    QStringList keys = battery.keys() + charging.keys() + full.keys();
    keys.removeDuplicates();
    QList<APChartItem> items;
    for (const QString &key : std::as_const(keys)) {
        APChartItem item(QDateTime::fromMSecsSinceEpoch(std::llround(keyDict.value(key) * 1000.0)));
        item.addValue(double(float(battery.value(key, 0.0))), QStringLiteral("Battery"));
        item.addValue(double(float(charging.value(key, 0.0))), QStringLiteral("Charging"));
        item.addValue(double(float(full.value(key, 0.0))), QStringLiteral("Fully Charged"));
        items << item;
    }
    std::sort(items.begin(), items.end(),
        [](const APChartItem &a, const APChartItem &b) { return a.date() < b.date(); });
    return items;
}
