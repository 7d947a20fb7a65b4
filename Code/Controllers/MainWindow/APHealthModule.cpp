/*
 * Shows battery health as a bar and a table: current maximum, design capacity, health percentage,
 * the system's status text and, for a battery with a charge limit, a battery-care row.
 * mw_viewDidLoad decides once whether that last row exists. That decision fixes the labels, the
 * help text and the table height before the first update. update builds its rows from the same
 * label list, so the row count always matches the height already fitted.
 */
#include "APHealthModule.h"

#include "APBattery.h"
#include "APBatteryCare.h"

#include <QToolButton>
#include <cstdio>

namespace {
QString mAhText(quint64 value)
{
    return QStringLiteral("%1 mAh").arg(value);
}

QString helpText(bool withBatteryCare)
{
    QString text
        = QStringLiteral("<p><b>Health</b> compares what the battery holds when full today with what it held "
                         "when it was new.</p><p>Batteries wear with use and age; below about half of the "
                         "original capacity a battery is worth replacing.</p>");
    if (withBatteryCare)
        text += QStringLiteral("<p><b>Battery care</b>: ") + APBatteryCare::explanation()
            + QStringLiteral(" Set the limit in Preferences, General.</p>");
    return text;
}
} // namespace

APHealthModule::APHealthModule(const APModuleContext &context, QObject *parent)
    : APTableModule(context, parent)
{ }

APHealthModule::~APHealthModule() = default;

APProgressView::FillColors APHealthModule::fillColors()
{
    return {
        {0.0f, QColor::fromRgbF(0.99f, 0.32f, 0.32f)},
        {0.5f, QColor::fromRgbF(0.3f, 0.85f, 0.39f)},
    };
}

std::optional<QString> APHealthModule::healthText(double health, quint64 designCapacity)
{
    // A design capacity of zero gives no percentage, and with it no bar and no colour.
    if (designCapacity == 0)
        return std::nullopt;
    // Rounded as C's "%0.0f" rounds, halves to even.
    char buffer[64];
    // The doubled percent sign prints one "%". An exact half such as 0.125 * 100 = 12.5 prints as
    // "12%".
    std::snprintf(buffer, sizeof buffer, "%0.0f%%", health * 100);
    return QString::fromLatin1(buffer);
}

QStringList APHealthModule::rowLabels()
{
    return {QStringLiteral("Current Max"), QStringLiteral("Original Max"), QStringLiteral("Health"),
        QStringLiteral("Health Status")};
}

QStringList APHealthModule::rowLabels(bool withBatteryCare)
{
    QStringList labels = rowLabels();
    if (withBatteryCare)
        labels << QStringLiteral("Battery care");
    return labels;
}

void APHealthModule::mw_viewDidLoad()
{
    // A null battery-care status means the row is left out. Deciding it here keeps the labels,
    // help text and fitted height in agreement for the life of the view.
    m_showsBatteryCare = m_context.battery && !APBatteryCare::statusText(*m_context.battery).isNull();
    setTableViews(ui.headerView, ui.tableView);
    setHelp(ui.helpButton, helpText(m_showsBatteryCare));
    ui.progressView->setFillColors(fillColors());
    // Labels are set and the height fitted before update, so the table does not change size when
    // the values arrive.
    setRowLabels(rowLabels(m_showsBatteryCare));
    fitViewToTable();
    update();
}

void APHealthModule::update()
{
    if (!isViewLoaded() || !m_context.battery)
        return;
    const APBattery &battery = *m_context.battery;
    const std::optional<QString> percent
        = battery.hasHealth() ? healthText(battery.health(), battery.maxCapacity()) : std::nullopt;
    // The same text goes on the big label and into the Health row.
    const QString shown = percent.value_or(QStringLiteral("---"));
    // An unknown health is no verdict: no bar and no colour.
    ui.progressView->setFillColors(percent ? std::optional(fillColors()) : std::nullopt);
    // With no known health the bar is set to zero as well as losing its colours.
    ui.progressView->setDoubleValue(percent ? battery.health() : 0);
    ui.healthPercentLabel->setText(shown);
    const QString status = battery.osxHealth();
    // Indexes 0 to 3 always exist. Index 4 exists only when m_showsBatteryCare is set, which is
    // the same test that guards its use below.
    const QStringList labels = rowLabels(m_showsBatteryCare);
    QList<APValuesTableModel::Row> rows {
        {labels[0], mAhText(battery.maxCharge())},
        {labels[1], mAhText(battery.maxCapacity())},
        {labels[2], shown},
        {labels[3], status.isEmpty() ? QStringLiteral("Unknown") : status},
    };
    if (m_showsBatteryCare) {
        // The short form: the row shares its width with its label.
        const QString care
            = APBatteryCare::statusText(battery.chargeLimit(), std::nullopt, battery.chargeBehaviour());
        // A null care text reads "Unknown", as an empty health status does above.
        rows.append({labels[4], care.isNull() ? QStringLiteral("Unknown") : care});
    }
    setValuesArray(rows);
}

#include "moc_APHealthModule.cpp"
