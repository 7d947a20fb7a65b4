/*
 * Implements `--wear`. It opens the settings and the snapshot store read-only, and
 * APWearCalculator turns the store into monthly points and a forecast against the user's wear
 * threshold. The result is printed as indented JSON, as CSV with a header row, or as an aligned
 * text table. The text form ends with one sentence on the forecast, worded by whether its month
 * has already come, or with the calculator's reason when there is no forecast.
 */
#include "APWearCommand.h"

#include "APCsv.h"
#include "APIcu.h"
#include "APSnapshotStore.h"
#include "APWearCalculator.h"
#include "MWPreferences.h"
#include "PLClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Rounds to the given number of decimals, so rounded(87.456, 2) gives 87.46.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A missing value becomes JSON null rather than 0; a present one becomes a JSON number.
QJsonValue orNull(const std::optional<quint64> &value)
{
    return value ? QJsonValue(double(*value)) : QJsonValue(QJsonValue::Null);
}

// "September 2026" in the user's language.
QString monthName(int monthIndex)
{
    // monthIndex counts months as year × 12 + month − 1. For example, 24320 / 12 is 2026 and 24320
    // % 12 is 8, giving September 2026. Noon keeps the day clear of any zone offset.
    const QDate date(monthIndex / 12, monthIndex % 12 + 1, 1);
    const auto formatter = APIcu::makeFormatter(QStringLiteral("LLLL y"));
    return APIcu::format(*formatter, QDateTime(date, QTime(12, 0)));
}

} // namespace

int APWearCommand::run(const APCommandLine::Options &options, QTextStream &out, QTextStream &err)
{
    const MWPreferences preferences(MWPreferences::defaultSettingsPath(), MWPreferences::Access::ReadOnly);
    const APSnapshotStore store(APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::ReadOnly);
    // A store that cannot be read is reported on err with the store's path and fails. Nothing is
    // printed on out.
    if (!store.readProblem().isEmpty()) {
        err << options.programName << ": cannot read the history store " << store.path() << ": "
            << store.readProblem() << '\n';
        return APCommandLine::exitFailure;
    }
    // --json wins over --csv when both are given; neither gives text.
    const Format format = options.json ? Format::Json : options.csv ? Format::Csv : Format::Text;
    print(APWearCalculator::calculate(&store, preferences.wearThresholdPercent()), format, out);
    return APCommandLine::exitSuccess;
}

void APWearCommand::print(const APWearReport &report, Format format, QTextStream &out)
{
    const APWearForecast &forecast = report.forecast;
    // The JSON and CSV cases return inside the switch. Only text falls through to the table and
    // forecast sentence below.
    switch (format) {
    case Format::Json: {
        QJsonArray points;
        for (const APWearPoint &point : report.points)
            points.append(QJsonObject {
                {QStringLiteral("month"), point.monthText()},
                {QStringLiteral("fullCharge"), rounded(point.fullCharge, 1)},
                {QStringLiteral("designCapacity"), double(point.designCapacity)},
                {QStringLiteral("health"), rounded(point.health, 2)},
                {QStringLiteral("cycles"), orNull(point.cycles)},
                {QStringLiteral("snapshots"), point.snapshots},
            });
        // Null stands in for a missing loss rate, month or reason, so every forecast key is always
        // present.
        const QJsonObject object {
            {QStringLiteral("points"), points},
            {QStringLiteral("forecast"),
                QJsonObject {
                    {QStringLiteral("lossPerYear"),
                        forecast.lossPerYear ? QJsonValue(rounded(*forecast.lossPerYear, 2))
                                             : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("thresholdPercent"), forecast.thresholdPercent},
                    {QStringLiteral("month"),
                        forecast.monthIndex ? QJsonValue(forecast.monthText())
                                            : QJsonValue(QJsonValue::Null)},
                    {QStringLiteral("reason"),
                        forecast.reason.isNull() ? QJsonValue(QJsonValue::Null)
                                                 : QJsonValue(forecast.reason)},
                }},
        };
        out << QJsonDocument(object).toJson(QJsonDocument::Indented);
        return;
    }
    case Format::Csv:
        // A missing cycle count is an empty CSV cell.
        out << APCsv::row(
            {QStringLiteral("month"), QStringLiteral("fullCharge"), QStringLiteral("designCapacity"),
                QStringLiteral("health"), QStringLiteral("cycles"), QStringLiteral("snapshots")});
        for (const APWearPoint &point : report.points)
            out << APCsv::row({point.monthText(), APCsv::number(rounded(point.fullCharge, 1)),
                QString::number(point.designCapacity), APCsv::number(rounded(point.health, 2)),
                point.cycles ? QString::number(*point.cycles) : QString(), QString::number(point.snapshots)});
        return;
    case Format::Text:
        break;
    }

    // With no points the table becomes a sentence, but the forecast line below is still printed.
    if (report.points.isEmpty()) {
        out << "No battery history with capacity figures yet.\n";
    } else {
        // The negative width left-aligns the month column. The other columns are right-aligned to
        // their header widths.
        out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                   .arg(QStringLiteral("Month"), -8)
                   .arg(QStringLiteral("Full charge"), 11)
                   .arg(QStringLiteral("Design"), 9)
                   .arg(QStringLiteral("Health"), 7)
                   .arg(QStringLiteral("Cycles"), 6)
                   .arg(QStringLiteral("Snapshots"), 9);
        for (const APWearPoint &point : report.points)
            out << QStringLiteral("%1  %2  %3  %4  %5  %6\n")
                       .arg(point.monthText(), -8)
                       .arg(QStringLiteral("%1 mAh").arg(std::lround(point.fullCharge)), 11)
                       .arg(QStringLiteral("%1 mAh").arg(point.designCapacity), 9)
                       .arg(QStringLiteral("%1%").arg(point.health, 0, 'f', 1), 7)
                       .arg(point.cycles ? QString::number(*point.cycles) : QStringLiteral("-"), 6)
                       .arg(point.snapshots, 9);
    }
    out << '\n';
    if (forecast.lossPerYear && forecast.monthIndex) {
        const QDate today = PLClock::now().date();
        // Today is turned into the same month index; March 2026 is 2026 × 12 + 3 − 1 = 24314. A
        // forecast month equal to the current month already counts as reached.
        const bool reached = *forecast.monthIndex <= today.year() * 12 + today.month() - 1;
        out << QStringLiteral("Health falls by %1 points a year; it %2 %3% in %4.\n")
                   .arg(*forecast.lossPerYear, 0, 'f', 1)
                   .arg(reached ? QStringLiteral("reached") : QStringLiteral("is expected to reach"))
                   .arg(forecast.thresholdPercent, 0, 'f', 0)
                   .arg(monthName(*forecast.monthIndex));
    } else {
        // The calculator's reason is printed as given, with a full stop added.
        out << forecast.reason << ".\n";
    }
}
