#include "APSnapshotCalculator.h"

#include "APDateEnumerator.h"
#include "APIcu.h"
#include "APSnapshotStore.h"
#include "MWSerialQueue.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <unicode/basictz.h>
#include <unicode/tztrans.h>

namespace {

constexpr double kMaximumGap = 100.0;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum Category { OnBattery = 0, Charging = 1, FullyCharged = 2, CategoryCount = 3 };

// Bucket keys without formatting every record: a key depends only on the
// local calendar day (on the local hour for hourly buckets), and the local
// time is the instant plus the zone's offset, which stays fixed between two
// transitions. So one formatting per local day or hour met is enough.
class BucketKeys
{
public:
    explicit BucketKeys(int interval)
        : m_formatter(APIcu::makeFormatter(APSnapshotCalculator::keyFormat(interval)))
        , m_unitMilliseconds(interval == APChartIntervalHour ? 3600000.0 : 86400000.0)
    {
        m_zone.reset(icu::TimeZone::createDefault());
    }

    // Index of the key of the instant t (seconds since 1970).
    int keyIndex(double t)
    {
        const double ms = t * 1000.0;
        if (!(ms >= m_offsetFrom && ms < m_offsetUntil))
            updateOffset(ms);
        const qint64 unit = qint64(std::floor((ms + m_offset) / m_unitMilliseconds));
        if (unit == m_lastUnit)
            return m_lastKey;
        int key;
        const auto known = m_unitKeys.constFind(unit);
        if (known != m_unitKeys.constEnd()) {
            key = *known;
        } else {
            const QString text = APIcu::format(*m_formatter, ms);
            const auto existing = m_keyIndexes.constFind(text);
            if (existing != m_keyIndexes.constEnd()) {
                key = *existing;
            } else {
                key = int(m_keys.size());
                m_keys << text;
                m_keyIndexes.insert(text, key);
            }
            m_unitKeys.insert(unit, key);
        }
        m_lastUnit = unit;
        m_lastKey = key;
        return key;
    }

    int count() const { return int(m_keys.size()); }

private:
    void updateOffset(double ms)
    {
        UErrorCode status = U_ZERO_ERROR;
        int32_t raw = 0;
        int32_t dst = 0;
        m_zone->getOffset(ms, false, raw, dst, status);
        m_offset = double(raw) + double(dst);
        m_offsetFrom = ms;
        m_offsetUntil = std::nextafter(ms, kInfinity);
        if (auto *basic = dynamic_cast<icu::BasicTimeZone *>(m_zone.get())) {
            icu::TimeZoneTransition transition;
            m_offsetFrom
                = basic->getPreviousTransition(ms, true, transition) ? transition.getTime() : -kInfinity;
            m_offsetUntil
                = basic->getNextTransition(ms, false, transition) ? transition.getTime() : kInfinity;
        }
        m_lastUnit = std::numeric_limits<qint64>::min();
    }

    std::unique_ptr<icu::SimpleDateFormat> m_formatter;
    std::unique_ptr<icu::TimeZone> m_zone;
    double m_unitMilliseconds;
    double m_offset = 0;
    double m_offsetFrom = 0;
    double m_offsetUntil = 0; // empty until the first instant
    qint64 m_lastUnit = std::numeric_limits<qint64>::min();
    int m_lastKey = -1;
    QHash<qint64, int> m_unitKeys;
    QHash<QString, int> m_keyIndexes;
    QStringList m_keys;
};

// What one bucket key has gathered in the pass. A category holds the key
// once one of its records or a step of the walk met it.
struct Bucket
{
    bool present[CategoryCount] = {false, false, false};
    double seconds[CategoryCount] = {0, 0, 0};
    // The first date that produced the key, by source: the records of each
    // category and the walk of the range.
    double firstRecord[CategoryCount] = {kInfinity, kInfinity, kInfinity};
    double firstStep = kInfinity;
};

bool isNumber(const std::optional<bool> &flag, bool value)
{
    return flag.has_value() && *flag == value;
}

// The categories, in memory, exactly as their store conditions select
// (a missing value matches neither 0 nor 1).
bool inCategory(const APSnapshot &s, int category)
{
    switch (category) {
    case OnBattery:
        return isNumber(s.isConnectedToPowerSource, false);
    case Charging:
        return isNumber(s.isCharging, true) && (!s.chargeLevel || *s.chargeLevel < 100.0);
    case FullyCharged:
        return ((s.chargeLevel && *s.chargeLevel == 100.0) || isNumber(s.isFullyCharged, true))
            && isNumber(s.isConnectedToPowerSource, true);
    }
    return false;
}

} // namespace

QString APSnapshotCalculator::keyFormat(int interval)
{
    switch (interval) {
    case APChartIntervalHour:
        return QStringLiteral("yyyy-MM-dd HH");
    case APChartIntervalWeekOfYear:
        return QStringLiteral("ww");
    case APChartIntervalMonth:
        return QStringLiteral("yyyy-MM");
    case APChartIntervalYear:
        return QStringLiteral("yyyy");
    default:
        return QStringLiteral("yyyy-MM-dd");
    }
}

double APSnapshotCalculator::enumerationInterval(int interval)
{
    switch (interval) {
    case APChartIntervalHour:
        return 3600.0;
    case APChartIntervalYear:
        return 31556926.0;
    default:
        return 86400.0;
    }
}

// One pass over the range's records in date order does the work of one find
// per category: each category keeps its own last date, as three separate
// walks would, and the first date of every key is chosen by the order those
// walks would have met it (on battery, the walk of the range, charging,
// fully charged).
QList<APChartItem> APSnapshotCalculator::calculateData(
    const APSnapshotStore *store, const std::optional<APDateRange> &range, int interval)
{
    if (!range)
        return {};
    BucketKeys keys(interval);
    std::vector<Bucket> buckets;
    auto bucket = [&buckets](int key) -> Bucket & {
        if (key >= int(buckets.size()))
            buckets.resize(size_t(key) + 1);
        return buckets[size_t(key)];
    };

    if (store) {
        double last[CategoryCount] = {kInfinity, kInfinity, kInfinity};
        bool hasLast[CategoryCount] = {false, false, false};
        store->find(APSnapshotPredicate::dateRange(range->startDate(), range->endDate()),
            APSnapshotStore::Columns::PowerState, [&](const APSnapshot &s) {
                int key = -1;
                for (int c = 0; c < CategoryCount; ++c) {
                    if (!inCategory(s, c))
                        continue;
                    if (key < 0)
                        key = keys.keyIndex(s.date);
                    Bucket &b = bucket(key);
                    if (!b.present[c]) {
                        b.present[c] = true;
                        b.seconds[c] = 0;
                        b.firstRecord[c] = s.date;
                    }
                    if (hasLast[c]) {
                        const double gap = s.date - last[c];
                        // The running value is read back in single precision
                        // and the sum kept in double, as stored histories
                        // were always summed: the figures stay comparable.
                        if (gap < kMaximumGap)
                            b.seconds[c] = gap + double(float(b.seconds[c]));
                    }
                    last[c] = s.date;
                    hasLast[c] = true;
                }
            });
    }

    APDateEnumerator::enumerateWithDateRange(
        *range, enumerationInterval(interval), [&](const QDateTime &date, bool *) {
            const double t = double(date.toMSecsSinceEpoch()) / 1000.0;
            Bucket &b = bucket(keys.keyIndex(t));
            for (bool &present : b.present)
                present = true;
            if (b.firstStep == kInfinity)
                b.firstStep = t;
        });

    QList<APChartItem> items;
    items.reserve(qsizetype(buckets.size()));
    for (const Bucket &b : buckets) {
        if (!b.present[OnBattery] && !b.present[Charging] && !b.present[FullyCharged])
            continue;
        double date = b.firstRecord[OnBattery];
        for (double candidate : {b.firstStep, b.firstRecord[Charging], b.firstRecord[FullyCharged]})
            if (date == kInfinity)
                date = candidate;
        APChartItem item(QDateTime::fromMSecsSinceEpoch(std::llround(date * 1000.0)));
        // The seconds leave in single precision, as the window reads them.
        item.addValue(double(float(b.seconds[OnBattery])), batteryTitle());
        item.addValue(double(float(b.seconds[Charging])), chargingTitle());
        item.addValue(double(float(b.seconds[FullyCharged])), fullyChargedTitle());
        items << item;
    }
    std::stable_sort(items.begin(), items.end(),
        [](const APChartItem &a, const APChartItem &b) { return a.date() < b.date(); });
    return items;
}

APSnapshotCalculator::APSnapshotCalculator(const APSnapshotStore *store)
    : m_store(store)
    , m_queue(std::make_unique<MWSerialQueue>())
{ }

APSnapshotCalculator::~APSnapshotCalculator()
{
    m_queue->cancelAll();
}

void APSnapshotCalculator::calculateWithDateRange(
    const std::optional<APDateRange> &range, int interval, QObject *context, CompletionHandler handler)
{
    if (!handler)
        return;
    m_queue->async(
        context, [store = m_store, range, interval] { return calculateData(store, range, interval); },
        std::move(handler));
}

void APSnapshotCalculator::calculateWear(
    double thresholdPercent, QObject *context, std::function<void(const APWearReport &report)> handler)
{
    if (!handler)
        return;
    m_queue->async(
        context,
        [store = m_store, thresholdPercent] { return APWearCalculator::calculate(store, thresholdPercent); },
        std::move(handler));
}

void APSnapshotCalculator::calculateCharge(const APDateRange &range, APChargeHistory::Span span,
    QObject *context, std::function<void(const QList<APChargePoint> &points)> handler)
{
    if (!handler)
        return;
    m_queue->async(
        context, [store = m_store, range, span] { return APChargeHistory::calculate(store, range, span); },
        std::move(handler));
}

void APSnapshotCalculator::calculateFirstDate(
    QObject *context, std::function<void(std::optional<double> date)> handler)
{
    if (!handler)
        return;
    m_queue->async(
        context, [store = m_store] { return store ? store->firstDate() : std::optional<double>(); },
        std::move(handler));
}

void APSnapshotCalculator::cancelRequests(const QObject *context)
{
    m_queue->cancel(context);
}

int APSnapshotCalculator::pendingRequestCount() const
{
    return m_queue->pendingCount();
}

void APSnapshotCalculator::waitUntilIdle()
{
    m_queue->waitUntilIdle();
}

bool APSnapshotCalculator::isStoreUpdating() const
{
    return m_store && m_store->isUpdating();
}

void APSnapshotCalculator::whenStoreUpdated(QObject *context, std::function<void()> handler) const
{
    if (m_store)
        m_store->whenUpdated(context, std::move(handler));
}
