#pragma once

#include "APModule.h"
#include "APModuleContext.h"
#include "ui_APHistoryModule.h"

#include <memory>

class APChartWindowController;
class APSnapshotCalculator;

// The main window's entry to the power history: opens the history window or
// brings it forward, keeps it above other windows when the settings say so,
// and brings it forward again whenever the main window shows.
class APHistoryModule : public APModule
{
    Q_OBJECT

public:
    using Layout = Ui::APHistoryModule;
    Layout ui;

    explicit APHistoryModule(const APModuleContext &context);
    ~APHistoryModule() override;

    void mw_viewDidLoad() override;
    void update() override { }

    // Opens the history window, or brings the open one forward.
    void showMore();
    void windowWillClose();
    void mainWindowDidShow();
    // Keep-above follows "shouldKeepAbove"; nothing to do without a window.
    void updateLevel();

    // The open window's controller; none while no history window is open.
    APChartWindowController *chartWindowController() const { return m_chartWindowController.get(); }

private:
    void bringWindowForward();

    APModuleContext m_context;
    std::unique_ptr<APChartWindowController> m_chartWindowController;
    // Shared with each window, and kept here so that closing a window never
    // waits for the page it was calculating.
    std::shared_ptr<APSnapshotCalculator> m_snapshotCalculator;
};
