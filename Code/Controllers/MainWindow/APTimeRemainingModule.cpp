/*
 * Fills the time-remaining table. rows turns a charge, a charging flag, the system's estimate and
 * the time to full into six label-value rows, formatted by timeStringWithMinutes. mw_viewDidLoad
 * sets up the table and help, fixes the size with placeholder rows, then calls update, which reads
 * the battery on each refresh and replaces the rows.
 */
#include "APTimeRemainingModule.h"

#include "APBattery.h"

#include <QToolButton>

namespace {
// These are compared against the estimate in rows(): one shows "Calculating...", the other blanks
// every row but Time to Full.
constexpr double kStillEstimating = -1.0;
constexpr double kOnExternalPower = -2.0;

// Average drain of each activity in mAh per hour. The figures are kept as
// single-precision amps times 3600, so "browsing" is 935.9999656677246,
// not 936: the texts must match to the minute.
const double kBrowsing = double(0.26f) * 3600;
const double kMusic = double(0.29f) * 3600;
const double kMovies = double(0.6f) * 3600;
const double kStandby = double(0.00196f) * 3600;

QString helpText()
{
    return QStringLiteral(
        "<p><b>Current Usage</b> is the system's estimate at the present drain.</p>"
        "<p>The other rows show how long the present charge would last at a typical drain "
        "for each activity.</p>"
        "<p><b>Time to Full</b> is how long the battery takes to charge full at the present "
        "charge rate.</p>");
}
} // namespace

APTimeRemainingModule::APTimeRemainingModule(const APModuleContext &context, QObject *parent)
    : APTableModule(context, parent)
{ }

APTimeRemainingModule::~APTimeRemainingModule() = default;

// Takes minutes and truncates them: 125.9 gives "2h 5m". 1500 gives days 1 and hours 25, shown as
// 25 % 24 = 1, so "1d 1h 0m". Exactly 0 gives "0" with no unit.
QString APTimeRemainingModule::timeStringWithMinutes(double x)
{
    if (x == 0)
        return QStringLiteral("0");
    const auto days = quint64(x / 1440);
    const auto hours = quint64(x / 60);
    const qint64 minutes = qint32(x) % 60;
    if (days != 0)
        return QStringLiteral("%1d %2h %3m").arg(days).arg(hours % 24).arg(minutes);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QStringList APTimeRemainingModule::rowLabels()
{
    return {QStringLiteral("Current Usage"), QStringLiteral("Internet Browsing"), QStringLiteral("Music"),
        QStringLiteral("Movies"), QStringLiteral("Standby"), QStringLiteral("Time to Full")};
}

QList<APValuesTableModel::Row> APTimeRemainingModule::rows(
    quint64 currentCharge, bool isCharging, double estimate, double timeToFull)
{
    const QStringList labels = rowLabels();
    QList<APValuesTableModel::Row> result;
    // With no charge, while charging or on external power, no drain-based time applies. The first
    // five rows show "---", then Time to Full shows "Calculating..." for a negative time while
    // charging, or timeToFull divided by 60 for the formatter.
    if (currentCharge == 0 || isCharging || estimate == kOnExternalPower) {
        for (qsizetype i = 0; i + 1 < labels.size(); ++i)
            result.append({labels[i], QStringLiteral("---")});
        QString toFull = QStringLiteral("---");
        if (isCharging)
            toFull
                = timeToFull < 0 ? QStringLiteral("Calculating...") : timeStringWithMinutes(timeToFull / 60);
        result.append({labels.last(), toFull});
        return result;
    }
    const auto c = double(currentCharge);
    result.append({labels[0],
        estimate == kStillEstimating ? QStringLiteral("Calculating...")
                                     : timeStringWithMinutes(estimate / 60)});
    // Charge over drain gives hours, and times 60 gives minutes: 4680 mAh over about 936 mAh per
    // hour is just over 300 minutes, "5h 0m". The same charge on standby gives about 39795
    // minutes, "27d 15h 15m".
    result.append({labels[1], timeStringWithMinutes(c / kBrowsing * 60)});
    result.append({labels[2], timeStringWithMinutes(c / kMusic * 60)});
    result.append({labels[3], timeStringWithMinutes(c / kMovies * 60)});
    result.append({labels[4], timeStringWithMinutes(c / kStandby * 60)});
    result.append({labels[5], QStringLiteral("---")});
    return result;
}

void APTimeRemainingModule::mw_viewDidLoad()
{
    setTableViews(ui.headerView, ui.tableView);
    setHelp(ui.helpButton, helpText());
    setRowLabels(rowLabels());
    fitViewToTable();
    update();
}

void APTimeRemainingModule::update()
{
    // Nothing happens before the view and its table exist, or without a battery, and the shown
    // values stay as they were.
    if (!isViewLoaded() || !m_context.battery)
        return;
    const APBattery &battery = *m_context.battery;
    setValuesArray(rows(battery.currentCharge(), battery.isCharging(), battery.timeRemainingEstimate(),
        battery.timeToFull()));
}

#include "moc_APTimeRemainingModule.cpp"
