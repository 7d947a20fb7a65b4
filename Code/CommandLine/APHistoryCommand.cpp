/*
 * Prints one page of the power history, for a day, week, month or year, as JSON, CSV or a text
 * table; the "charge" kind is handed to APChargeCommand. From the segment and page it derives the
 * date range, then opens the default store read-only and stops on a read problem.
 * APSnapshotCalculator turns the store into one APChartItem per bar at the segment's snapshot
 * interval. Each output gives, per bar, the three values (on battery, charging, fully charged) and
 * their total. The text form adds the range as a date interval and a totals row below a rule.
 */
#include "APHistoryCommand.h"

#include "APChargeCommand.h"
#include "APCommandLineFormat.h"
#include "APCsv.h"
#include "APHistoryPage.h"
#include "APIcu.h"
#include "APSnapshotCalculator.h"
#include "APSnapshotStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unicode/smpdtfmt.h>

namespace {
using Format = APCommandLineFormat;

// The row dates in the user's own form: an hour on the day page, a day on
// the week and month pages, a month on the year page.
QString rowDateSkeleton(APHistoryPage::Segment segment)
{
    switch (segment) {
    case APHistoryPage::Day:
        // "j" is the locale's preferred hour (12- or 24-hour), so the day page shows an hour and
        // minute such as "3:00 PM" or "15:00".
        return QStringLiteral("jm");
    case APHistoryPage::Week:
    case APHistoryPage::Month:
        return QStringLiteral("yMMMEd");
    case APHistoryPage::Year:
        return QStringLiteral("yMMMM");
    }
    // Reached only for a segment outside the four enumerators.
    return QStringLiteral("yMMMd");
}

QString titleOfSegment(APHistoryPage::Segment segment)
{
    switch (segment) {
    case APHistoryPage::Day:
        return QStringLiteral("Day");
    case APHistoryPage::Week:
        return QStringLiteral("Week");
    case APHistoryPage::Month:
        return QStringLiteral("Month");
    case APHistoryPage::Year:
        return QStringLiteral("Year");
    }
    return {};
}

// One table: a date column on the left, durations right-aligned under
// their captions, and the totals as the last row.
QString historyTable(APHistoryPage::Segment segment, const QList<APChartItem> &items)
{
    const QStringList captions {QStringLiteral("On Battery"), QStringLiteral("Charging"),
        QStringLiteral("Fully Charged"), QStringLiteral("Total")};
    QList<QStringList> rows;
    const std::unique_ptr<icu::SimpleDateFormat> dates = Format::dateFormatter(rowDateSkeleton(segment));
    for (const APChartItem &item : items) {
        // QList::value returns 0 for a missing index, so an item with fewer than three values
        // shows "0 min" in the missing columns.
        const QList<double> values = item.values();
        rows << QStringList {Format::date(*dates, APHistoryPage::barDate(segment, item.date())),
            Format::duration(values.value(0)), Format::duration(values.value(1)),
            Format::duration(values.value(2)), Format::duration(item.total())};
    }
    // The totals are summed over all items; the last row's Total column adds the three of them.
    const std::array<double, 3> totals = APHistoryPage::totals(items);
    rows << QStringList {QStringLiteral("Total"), Format::duration(totals[0]), Format::duration(totals[1]),
        Format::duration(totals[2]), Format::duration(totals[0] + totals[1] + totals[2])};

    // Five columns: the date, then one per caption. The header is measured too, so every caption
    // fits above its column.
    QList<qsizetype> widths {0, 0, 0, 0, 0};
    const QStringList header = QStringList {QString()} + captions;
    for (const QStringList &row : rows + QList<QStringList> {header})
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    auto line = [&widths](const QStringList &row) -> QString {
        // The date column is left-aligned and the others right-aligned, with three spaces between
        // columns. For widths {10, 10, 8, 13, 7} a line is 48 + 4 × 3 = 60 characters wide, which
        // is also ruleWidth.
        QString text = row[0].leftJustified(widths[0]);
        for (qsizetype column = 1; column < row.size(); ++column)
            text += QStringLiteral("   ") + row[column].rightJustified(widths[column]);
        return text + QLatin1Char('\n');
    };
    qsizetype ruleWidth = widths[0];
    for (qsizetype column = 1; column < widths.size(); ++column)
        ruleWidth += 3 + widths[column];
    QString text = line(header);
    // Every row but the last goes above the rule; the totals row is always the last one, so it
    // lands below the rule.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        text += line(rows[i]);
    text += QString(ruleWidth, QLatin1Char('-')) + QLatin1Char('\n');
    text += line(rows.last());
    return text;
}
} // namespace

int APHistoryCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    const QString &kind = options.historyKind;
    // The charge page does all its own work, including reading the store.
    if (kind == QLatin1String("charge"))
        return APChargeCommand::run(options, out, err);
    const int page = options.page;
    const std::optional<APHistoryPage::Segment> segment = APHistoryPage::segmentNamed(kind);
    // parse only lets through segment names and "charge". This guards Options filled in some other
    // way and exits with the usage status 2.
    if (!segment) {
        err << options.programName << ": --history needs one of day, week, month, year\n";
        return APCommandLine::exitUsage;
    }
    const APDateRange range = APHistoryPage::dateRange(*segment, page);
    const APSnapshotStore store(APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::ReadOnly);
    // Only a store that does not exist yet is an empty history; one that
    // cannot be read is an error, not a page of zeros.
    if (!store.readProblem().isEmpty()) {
        err << options.programName << ": cannot read the history store " << store.path() << ": "
            << store.readProblem() << '\n';
        return APCommandLine::exitFailure;
    }
    const QList<APChartItem> items
        = APSnapshotCalculator::calculateData(&store, range, APHistoryPage::snapshotInterval(*segment));
    const QString label = APHistoryPage::dateRangeLabel(range, segment);
    const std::array<QString, 3> totals = APHistoryPage::totalTexts(items);
    // Bar titles for JSON and CSV use the page's bar-title pattern; the text table uses
    // rowDateSkeleton instead.
    const auto titleFormatter = APIcu::makeFormatter(APHistoryPage::barTitleFormat(*segment));

    if (options.json) {
        QJsonArray bars;
        for (const APChartItem &item : items) {
            QJsonArray values;
            for (double value : item.values())
                values.append(value);
            bars.append(QJsonObject {
                {QStringLiteral("title"), APIcu::format(*titleFormatter, item.date())},
                {QStringLiteral("date"),
                    APIcu::isoDateWithOffset(APHistoryPage::barDate(*segment, item.date()))},
                {QStringLiteral("values"), values},
                {QStringLiteral("total"), item.total()},
            });
        }
        // "totals" holds the three formatted total texts, while each bar's "values" and "total"
        // stay raw numbers.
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
        return APCommandLine::exitSuccess;
    }

    if (options.csv) {
        out << APCsv::row({QStringLiteral("date"), QStringLiteral("title"), QStringLiteral("onBattery"),
            QStringLiteral("charging"), QStringLiteral("fullyCharged"), QStringLiteral("total")});
        for (const APChartItem &item : items) {
            const QList<double> values = item.values();
            out << APCsv::row({APIcu::isoDateWithOffset(APHistoryPage::barDate(*segment, item.date())),
                APIcu::format(*titleFormatter, item.date()), APCsv::number(values.value(0)),
                APCsv::number(values.value(1)), APCsv::number(values.value(2)), APCsv::number(item.total())});
        }
        return APCommandLine::exitSuccess;
    }

    // The range in the user's form; its end is the first moment after it.
    const QDateTime last = range.endDate().addSecs(-1);
    // The day page shows the weekday and date, the year page only years, and the week and month
    // pages the day, month and year. Because last is one second before the end, a day range ends
    // on the same date it starts, and the interval collapses to that one date.
    out << titleOfSegment(*segment) << ": "
        << (*segment == APHistoryPage::Day
                   ? Format::dateInterval(QStringLiteral("yMMMEd"), range.startDate(), last)
                   : *segment == APHistoryPage::Year
                   ? Format::dateInterval(QStringLiteral("y"), range.startDate(), last)
                   : Format::dateInterval(QStringLiteral("yMMMd"), range.startDate(), last));
    // Page 1 prints " (1 page back)" and page 2 prints " (2 pages back)".
    if (page > 0)
        out << " (" << page << (page == 1 ? " page" : " pages") << " back)";
    out << "\n\n" << historyTable(*segment, items);
    return APCommandLine::exitSuccess;
}
