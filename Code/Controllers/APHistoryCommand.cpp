/*
 * Prints one page of the power history. The kind names a segment, and the segment and page give a
 * date range. The snapshot store at its default path is opened without being created, and the
 * calculator turns it into bars at the segment's snapshot interval. The same label, totals and bar
 * titles feed both the indented JSON document and the plain-text listing. An unknown kind writes a
 * message to err and returns 2; otherwise the exit code is 0.
 */
#include "APHistoryCommand.h"

#include "APHistoryPage.h"
#include "APIcu.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

int APHistoryCommand::run(const QString &kind, int page, bool json, QTextStream &out, QTextStream &err)
{
    const std::optional<APHistoryPage::Segment> segment = APHistoryPage::segmentNamed(kind);
    if (!segment) {
        err << "Ampora: --history needs one of day, week, month, year\n";
        return 2;
    }
    const APDateRange range = APHistoryPage::dateRange(*segment, page);
    const APSnapshotStore store(APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::ExistingOnly);
    const QList<APChartItem> items
        = APSnapshotCalculator::calculateData(&store, range, APHistoryPage::snapshotInterval(*segment));
    const QString label = APHistoryPage::dateRangeLabel(range, segment);
    // The three totals are already texts, in the order on battery, charging, fully charged, and go
    // into the JSON as strings in that order.
    const std::array<QString, 3> totals = APHistoryPage::totalTexts(items);
    // One formatter serves both outputs, so a bar's title is the same text in the JSON and in the
    // listing.
    const auto titleFormatter = APIcu::makeFormatter(APHistoryPage::barTitleFormat(*segment));

    if (json) {
        QJsonArray bars;
        for (const APChartItem &item : items) {
            QJsonArray values;
            for (double value : item.values())
                values.append(value);
            bars.append(QJsonObject {
                {QStringLiteral("title"), APIcu::format(*titleFormatter, item.date())},
                {QStringLiteral("date"), APIcu::isoDateWithOffset(item.date())},
                {QStringLiteral("values"), values},
                {QStringLiteral("total"), item.total()},
            });
        }
        const QJsonObject object {
            {QStringLiteral("kind"), kind},
            {QStringLiteral("page"), page},
            {QStringLiteral("start"), APIcu::isoDateWithOffset(range.startDate())},
            {QStringLiteral("end"), APIcu::isoDateWithOffset(range.endDate())},
            {QStringLiteral("label"), label},
            {QStringLiteral("bars"), bars},
            {QStringLiteral("totals"), QJsonArray {totals[0], totals[1], totals[2]}},
        };
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return 0;
    }

    out << "Power history: " << kind << ", page " << page << '\n';
    out << "Range: " << APIcu::isoDateWithOffset(range.startDate()) << " to "
        << APIcu::isoDateWithOffset(range.endDate()) << '\n';
    out << "Label: " << label << '\n';
    out << "Bars (seconds on battery, charging, fully charged; total):\n";
    for (const APChartItem &item : items) {
        const QList<double> values = item.values();
        // Titles are padded to six columns but never cut. Each value prints with up to 12
        // significant digits, so 3600.5 stays 3600.5, and a bar with fewer than three values shows
        // 0 for each missing one.
        out << "  " << APIcu::format(*titleFormatter, item.date()).leftJustified(6) << ' '
            << APIcu::isoDateWithOffset(item.date()) << "  " << QString::number(values.value(0), 'g', 12)
            << ' ' << QString::number(values.value(1), 'g', 12) << ' '
            << QString::number(values.value(2), 'g', 12) << "; " << QString::number(item.total(), 'g', 12)
            << '\n';
    }
    out << "On Battery: " << totals[0] << '\n';
    out << "Charging: " << totals[1] << '\n';
    out << "Fully Charged: " << totals[2] << '\n';
    return 0;
}
