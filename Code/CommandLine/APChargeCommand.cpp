/*
 * Prints the charge level over one span and page of history as JSON, CSV or text. run picks the
 * span, with Day when the name is not known, and derives the date range from the current clock. It
 * opens the default history store read-only and stops with exit status 1 when the store reports a
 * read problem. One list of calculated points feeds all three outputs. JSON and CSV return before
 * any text is written, and the text form prints readings and extremes only when chargeRange finds
 * a charge.
 */
#include "APChargeCommand.h"

#include "APChargeHistory.h"
#include "APCsv.h"
#include "APIcu.h"
#include "APSnapshotStore.h"
#include "PLClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// Rounds half away from zero to one decimal for output: 57.46 becomes round(574.6) / 10 = 57.5,
// and 57.44 becomes 57.4.
double oneDecimal(double value)
{
    return std::round(value * 10.0) / 10.0;
}

// The seconds are wrapped in a temporary APChargePoint only to reuse its dateTime conversion; the
// charge and gap fields given here play no part.
QString isoDate(double seconds)
{
    return APIcu::isoDateWithOffset(APChargePoint {seconds, 0, false}.dateTime());
}
} // namespace

int APChargeCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    // parse refuses an unknown --span value, so the Day fallback only matters for Options filled
    // in some other way.
    const APChargeHistory::Span span
        = APChargeHistory::spanNamed(options.chargeSpan).value_or(APChargeHistory::Day);
    // Page 0 is the current span and each higher page steps one span further back, all measured
    // from PLClock::now().
    const APDateRange range = APChargeHistory::dateRange(span, options.page, PLClock::now());
    const APSnapshotStore store(APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::ReadOnly);
    // An unreadable store ends the command with exit status 1 instead of printing an empty chart.
    if (!store.readProblem().isEmpty()) {
        err << options.programName << ": cannot read the history store " << store.path() << ": "
            << store.readProblem() << '\n';
        return APCommandLine::exitFailure;
    }
    // The store is passed by address and must stay alive for the call.
    const QList<APChargePoint> points = APChargeHistory::calculate(&store, range, span);

    // The JSON carries kGapSeconds next to the points, so a reader can tell what gap length
    // gapBefore marks.
    if (options.json) {
        QJsonArray array;
        for (const APChargePoint &point : points)
            array.append(QJsonObject {
                {QStringLiteral("date"), isoDate(point.date)},
                {QStringLiteral("charge"), oneDecimal(point.charge)},
                {QStringLiteral("gapBefore"), point.gapBefore},
            });
        const QJsonObject object {
            {QStringLiteral("kind"), QStringLiteral("charge")},
            {QStringLiteral("span"), APChargeHistory::nameOfSpan(span)},
            {QStringLiteral("page"), options.page},
            {QStringLiteral("start"), APIcu::isoDateWithOffset(range.startDate())},
            {QStringLiteral("end"), APIcu::isoDateWithOffset(range.endDate())},
            {QStringLiteral("label"), APChargeHistory::rangeLabel(range)},
            {QStringLiteral("gapSeconds"), APChargeHistory::kGapSeconds},
            {QStringLiteral("points"), array},
        };
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return APCommandLine::exitSuccess;
    }

    // The CSV header is written even when there are no points; gapBefore is written as 1 or 0, not
    // true or false.
    if (options.csv) {
        out << APCsv::row({QStringLiteral("date"), QStringLiteral("charge"), QStringLiteral("gapBefore")});
        for (const APChargePoint &point : points)
            out << APCsv::row({isoDate(point.date), APCsv::number(oneDecimal(point.charge)),
                point.gapBefore ? QStringLiteral("1") : QStringLiteral("0")});
        return APCommandLine::exitSuccess;
    }

    out << "Charge: " << APChargeHistory::rangeLabel(range);
    // Page 1 prints " (1 page back)" and page 3 prints " (3 pages back)".
    if (options.page > 0)
        out << " (" << options.page << (options.page == 1 ? " page" : " pages") << " back)";
    out << "\n\n";
    const std::optional<std::pair<double, double>> extremes = APChargeHistory::chargeRange(points);
    // Without extremes there is nothing to list, so the readings and the lowest/highest line are
    // both skipped and the exit status is still 0.
    if (!extremes) {
        out << "Nothing was recorded in this time.\n";
        return APCommandLine::exitSuccess;
    }
    for (const QString &line : APChargeHistory::readings(points, span))
        out << line << '\n';
    out << "\nLowest " << APChargeHistory::chargeText(extremes->first) << ", highest "
        << APChargeHistory::chargeText(extremes->second) << '\n';
    return APCommandLine::exitSuccess;
}
