#include "APDetailsModule.h"

#include "APBattery.h"
#include "APDetailsRows.h"
#include "APPowerUsageSampler.h"

#include <QEvent>

namespace {
QString helpText()
{
    return QStringLiteral(
        "<p><b>Amperage</b> is the current of this very second: negative while the battery feeds "
        "the computer, positive while it charges.</p><p>Most batteries report no temperature, and "
        "many no manufacture date; those rows then read Unknown.</p>");
}
} // namespace

APDetailsModule::APDetailsModule(const APModuleContext &context, QObject *parent)
    : APTableModule(context, parent)
{ }

APDetailsModule::~APDetailsModule() = default;

void APDetailsModule::mw_viewDidLoad()
{
    setTableViews(ui.headerView, ui.tableView);
    setHelp(ui.helpButton, helpText());
    // As tall as its rows will be, before the first refresh.
    QStringList batteryNames;
    if (m_context.battery)
        for (const APSystemBattery &battery : m_context.battery->batteries())
            batteryNames << battery.name;
    setValuesArray(APDetailsRows::placeholderRows(batteryNames));
    fitViewToTable();
    update();

    // The application hands a locale change on to every widget that
    // follows the default locale, this view among them.
    view()->installEventFilter(this);
    if (APPowerUsageSampler *sampler = m_context.powerUsageSampler) {
        connect(sampler, &APPowerUsageSampler::didSample, this, &APDetailsModule::update);
        sampler->start();
    }
}

void APDetailsModule::update()
{
    if (!isViewLoaded())
        return;
    // Nobody sees a hidden table: the work waits until it shows.
    if (!m_context.battery || !view()->isVisible())
        return;
    const double amperage = m_context.powerUsageSampler ? m_context.powerUsageSampler->amperage()
                                                        : m_context.battery->powerUsageRealtime();
    const QList<APDetailsRows::Row> rows = APDetailsRows::rows(*m_context.battery, amperage);
    const bool resized = rows.size() != valuesArray().size();
    setValuesArray(rows);
    if (resized) {
        fitViewToTable();
        Q_EMIT heightDidChange();
    }
}

int APDetailsModule::numberOfRowsInTableView() const
{
    return int(valuesArray().size());
}

QString APDetailsModule::tableView(int column, int row) const
{
    return tableModel()->text(row, column);
}

bool APDetailsModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()) {
        // Shown again after a rest, the live rows are as old as the rest
        // was, even when no refresh was missed.
        if (event->type() == QEvent::LocaleChange || event->type() == QEvent::Show)
            update();
    }
    return APTableModule::eventFilter(watched, event);
}

#include "moc_APDetailsModule.cpp"
