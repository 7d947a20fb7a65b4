#include "APDetailsModule.h"

#include "APBattery.h"
#include "APDetailsRows.h"
#include "APPowerUsageSampler.h"

#include <QEvent>
#include <QHeaderView>

APDetailsModule::APDetailsModule(APBattery *battery, APPowerUsageSampler *sampler, QObject *parent)
    : APModule(parent)
    , m_battery(battery)
    , m_sampler(sampler)
{ }

APDetailsModule::~APDetailsModule() = default;

void APDetailsModule::mw_viewDidLoad()
{
    APModule::mw_viewDidLoad();
    m_values.setValuesArray(APDetailsRows::placeholderRows());
    ui.tableView->setModel(&m_values);
    ui.tableView->horizontalHeader()->setSectionResizeMode(
        APDetailsTableModel::LabelColumn, QHeaderView::ResizeToContents);
    fitTable();
    // The module list stacks its modules at their own heights.
    QWidget *moduleView = view();
    moduleView->setFixedHeight(height());

    update();

    // The application hands a locale change on to every widget that
    // follows the default locale, this view among them.
    moduleView->installEventFilter(this);
    if (m_sampler) {
        connect(m_sampler, &APPowerUsageSampler::didSample, this, &APDetailsModule::update);
        m_sampler->start();
    }
}

void APDetailsModule::update()
{
    if (!isViewLoaded())
        return;
    // Nobody sees a hidden table: the work waits until it shows.
    if (!m_battery || !view()->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const double amperage = m_sampler ? m_sampler->amperage() : m_battery->powerUsageRealtime();
    m_values.setValuesArray(APDetailsRows::rows(*m_battery, amperage));
}

int APDetailsModule::height() const
{
    // Both have fixed heights, which are their frames' once laid out; a view
    // that has not been shown yet has not been laid out.
    const int header = ui.headerView ? ui.headerView->minimumHeight() : 0;
    const int table = ui.tableView ? ui.tableView->minimumHeight() : 0;
    return header + table;
}

int APDetailsModule::numberOfRowsInTableView() const
{
    return m_values.rowCount();
}

QString APDetailsModule::tableView(int column, int row) const
{
    return m_values.text(column, row);
}

void APDetailsModule::fitTable()
{
    const int rows = m_values.rowCount();
    const int tableHeight
        = rows * ui.tableView->verticalHeader()->defaultSectionSize() + 2 * ui.tableView->frameWidth();
    ui.tableView->setFixedHeight(tableHeight);
}

bool APDetailsModule::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::LocaleChange:
        if (watched == view())
            update();
        break;
    case QEvent::Show:
        if (watched == view() && m_stale)
            update();
        break;
    default:
        break;
    }
    return APModule::eventFilter(watched, event);
}
