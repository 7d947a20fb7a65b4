#pragma once

#include "APNotificationNames.h"

#include "APBatteryDelegate.h"
#include "APModule.h"
#include "APModuleContext.h"
#include "MWViewController.h"
#include "ui_APModuleListViewController.h"

#include <functional>
#include <memory>
#include <vector>

class APPowerUsageSampler;
class APBatteryTickSchedule;
class QScrollArea;

// The main window's content: the modules stacked top to bottom, each as
// wide as the list, the list as tall as all of them, or as tall as the
// window's screen allows: then the modules scroll and the history row stays
// pinned at the bottom, always in reach. It refreshes them
// whenever the battery model reads new values and every 30 seconds (while
// hidden, once it shows again), and
// announces each refresh. Without a battery it shows a notice instead, and
// builds the modules once a battery appears.
class APModuleListViewController : public MWViewController, public APBatteryDelegate
{
    Q_OBJECT

public:
    using Layout = Ui::APModuleListViewController;
    Layout ui;

    using ModuleFactory = std::function<std::unique_ptr<APModule>(const APModuleContext &)>;
    // The modules in display order. A new module is one more entry, at its
    // place in the list.
    static std::vector<ModuleFactory> moduleFactories();

    static constexpr double refreshInterval = 30.0;

    explicit APModuleListViewController(const APModuleContext &context, QObject *parent = nullptr);
    ~APModuleListViewController() override;

    void mw_viewDidLoad() override;
    // Builds the modules when there are none yet, then sizes and places them.
    void updateModules();
    // Gives every module the list's width and the list the modules' height
    // (at most maximumHeight()).
    void recalculateHeight();
    // The tallest the list may be; 0 for no limit. Beyond it the modules
    // scroll; while they fit there is no scroll bar.
    int maximumHeight() const { return m_maximumHeight; }
    void setMaximumHeight(int height);
    // The scrolling part of the list, and the module pinned below it.
    QScrollArea *scrollView() const { return m_scrollView; }
    APModule *pinnedModule() const;
    // Refreshes every module, then posts APNotificationValuesDidChange.
    // `battery` is none when the timer asks.
    void batteryValuesDidChange(APBattery *battery) override;

    int numberOfRows() const { return int(m_modules.size()); }
    const std::vector<std::unique_ptr<APModule>> &modulesArray() const { return m_modules; }
    // A module of the given class, or none.
    template <class T> T *module() const
    {
        for (const auto &module : m_modules)
            if (auto *match = qobject_cast<T *>(module.get()))
                return match;
        return nullptr;
    }
    bool showsNoBatteryView() const { return m_showsNoBattery; }
    APPowerUsageSampler *powerUsageSampler() const { return m_context.powerUsageSampler; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showNoBatteryView(bool show);
    // The live reading rests while nobody could see it change: whenever the
    // list is hidden. The graph then keeps up from the periodic re-read.
    void updateSamplerRest(bool visible);
    // Refreshes the modules now when the list shows, else when it next does.
    void refreshModules(bool visible);

    APModuleContext m_context;
    // The live modules' one-second reading, when the context brings none.
    std::unique_ptr<APPowerUsageSampler> m_ownPowerUsageSampler;
    std::vector<std::unique_ptr<APModule>> m_modules;
    std::unique_ptr<APBatteryTickSchedule> m_updateTimer;
    bool m_showsNoBattery = false;
    bool m_modulesStale = false;
    QScrollArea *m_scrollView = nullptr;
    int m_maximumHeight = 0;
};
