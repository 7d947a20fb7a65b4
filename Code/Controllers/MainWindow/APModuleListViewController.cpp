#include "APModuleListViewController.h"

#include "APBattery.h"
#include "APBatteryTickSchedule.h"
#include "APChartModule.h"
#include "APCurrentChargeModule.h"
#include "APDetailsModule.h"
#include "APHealthModule.h"
#include "APHistoryModule.h"
#include "APPowerUsageSampler.h"
#include "APTimeRemainingModule.h"
#include "MWNotificationCenter.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {
template <class T> APModuleListViewController::ModuleFactory make()
{
    return [](const APModuleContext &context) -> std::unique_ptr<APModule> {
        return MWViewController::controller<T>(context);
    };
}
} // namespace

std::vector<APModuleListViewController::ModuleFactory> APModuleListViewController::moduleFactories()
{
    return {
        make<APCurrentChargeModule>(),
        make<APHealthModule>(),
        make<APTimeRemainingModule>(),
        make<APDetailsModule>(),
        make<APChartModule>(),
        make<APHistoryModule>(),
    };
}

APModuleListViewController::APModuleListViewController(const APModuleContext &context, QObject *parent)
    : MWViewController(parent)
    , m_context(context)
{
    // The details table and the live graph share one reading a second;
    // without one from the owner, the list keeps it for its modules.
    if (!m_context.powerUsageSampler && m_context.battery) {
        m_ownPowerUsageSampler = std::make_unique<APPowerUsageSampler>(m_context.battery);
        m_context.powerUsageSampler = m_ownPowerUsageSampler.get();
    }
}

APModuleListViewController::~APModuleListViewController()
{
    m_updateTimer.reset();
    if (m_context.battery && m_context.battery->delegate() == this)
        m_context.battery->setDelegate(nullptr);
}

void APModuleListViewController::mw_viewDidLoad()
{
    view()->installEventFilter(this);
    m_scrollView = new QScrollArea(view());
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setBackgroundRole(QPalette::Base);
    m_scrollView->setAccessibleName(QStringLiteral("Modules"));
    m_scrollView->setWidget(ui.tableView);
    // Always the battery's delegate and always refreshed, battery or not:
    // the panel text follows every refresh, and a battery that appears later
    // brings the modules. The refresh rides on the battery's reading tick,
    // so that it does not wake the computer a moment after the reading did.
    if (m_context.battery) {
        m_updateTimer = std::make_unique<APBatteryTickSchedule>(
            m_context.battery, refreshInterval, [this] { batteryValuesDidChange(nullptr); });
        m_context.battery->setDelegate(this);
    }

    const bool hasBattery = m_context.battery && m_context.battery->hasBatteryInstalled();
    showNoBatteryView(!hasBattery);
    if (hasBattery)
        updateModules();
    updateSamplerRest(view()->isVisible());
}

void APModuleListViewController::showNoBatteryView(bool show)
{
    m_showsNoBattery = show;
    ui.noBatteryView->setVisible(show);
    m_scrollView->setVisible(!show);
    if (APModule *pinned = pinnedModule())
        pinned->view()->setVisible(!show);
    if (show) {
        QWidget *list = view();
        ui.noBatteryView->setGeometry(0, 0, list->width(), ui.noBatteryView->height());
        list->resize(list->width(), ui.noBatteryView->height());
    } else {
        recalculateHeight();
    }
}

void APModuleListViewController::updateModules()
{
    if (!m_context.battery || !m_context.battery->hasBatteryInstalled())
        return;
    if (m_modules.empty()) {
        for (const ModuleFactory &factory : moduleFactories()) {
            std::unique_ptr<APModule> module = factory(m_context);
            // Opaque, so nothing of the window's own shape shows through
            // between a module's widgets.
            module->view()->setAutoFillBackground(true);
            module->view()->setBackgroundRole(QPalette::Base);
            // The history row stays in reach below the scrolling modules.
            module->view()->setParent(qobject_cast<APHistoryModule *>(module.get()) ? view() : ui.tableView);
            module->view()->show();
            connect(module.get(), &APModule::heightDidChange, this, [this] { recalculateHeight(); });
            m_modules.push_back(std::move(module));
        }
    }
    recalculateHeight();
}

APModule *APModuleListViewController::pinnedModule() const
{
    return module<APHistoryModule>();
}

void APModuleListViewController::setMaximumHeight(int height)
{
    height = std::max(0, height);
    if (height == m_maximumHeight)
        return;
    m_maximumHeight = height;
    recalculateHeight();
}

void APModuleListViewController::recalculateHeight()
{
    QWidget *list = view();
    const int width = list->width();
    ui.noBatteryView->resize(width, ui.noBatteryView->height());
    if (m_showsNoBattery)
        return;
    APModule *pinned = pinnedModule();
    int scrolled = 0;
    for (const auto &module : m_modules) {
        // The first look at a module's view loads it, and the module sets
        // its own height then.
        if (module.get() != pinned)
            scrolled += module->view()->height();
    }
    const int footer = pinned ? pinned->view()->height() : 0;
    const int natural = scrolled + footer;
    const int height = m_maximumHeight > 0 ? std::min(natural, m_maximumHeight) : natural;
    const int visible = std::max(0, height - footer);
    const bool scrolls = scrolled > visible;
    m_scrollView->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const int inner = width - (scrolls ? m_scrollView->verticalScrollBar()->sizeHint().width() : 0);
    int y = 0;
    for (const auto &module : m_modules) {
        QWidget *moduleView = module->view();
        if (module.get() == pinned)
            continue;
        moduleView->setGeometry(0, y, inner, moduleView->height());
        y += moduleView->height();
    }
    ui.tableView->resize(inner, scrolled);
    m_scrollView->setGeometry(0, 0, width, visible);
    if (pinned)
        pinned->view()->setGeometry(0, visible, width, footer);
    // Grows or shrinks at the bottom; the top edge stays.
    list->resize(width, height);
}

void APModuleListViewController::batteryValuesDidChange(APBattery *)
{
    const bool hasBattery = m_context.battery && m_context.battery->hasBatteryInstalled();
    if (hasBattery == m_showsNoBattery) {
        if (hasBattery)
            updateModules();
        showNoBatteryView(!hasBattery);
    }
    const bool visible = isViewLoaded() && view()->isVisible();
    if (hasBattery)
        refreshModules(visible);
    updateSamplerRest(visible);
    if (m_context.notificationCenter)
        m_context.notificationCenter->postNotificationName(APNotificationValuesDidChange);
}

void APModuleListViewController::refreshModules(bool visible)
{
    // A hidden table would be filled, measured and laid out for nobody: the
    // refresh waits until the list shows, and then the latest values count.
    if (!visible) {
        m_modulesStale = true;
        return;
    }
    m_modulesStale = false;
    for (const auto &module : m_modules)
        module->update();
}

void APModuleListViewController::updateSamplerRest(bool visible)
{
    if (m_context.powerUsageSampler)
        m_context.powerUsageSampler->setResting(!visible);
}

bool APModuleListViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const bool shown = event->type() == QEvent::Show;
        if (shown && m_modulesStale && !m_showsNoBattery)
            refreshModules(true);
        updateSamplerRest(shown);
    }
    if (watched == view() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
            recalculateHeight();
    }
    return MWViewController::eventFilter(watched, event);
}

#include "moc_APModuleListViewController.cpp"
