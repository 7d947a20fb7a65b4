/*
 * Opens the power history window from the main window's button and keeps at most one controller
 * for it. showMore creates the controller on first use and shares one snapshot calculator with
 * every window it opens. It posts the disable-window-closing notification; windowWillClose posts
 * the enable one. Preference signals re-apply the keep-above flag, and the main window's did-show
 * notification brings an open history window forward.
 */
#include "APHistoryModule.h"

#include "APChartWindowController.h"
#include "APNotificationNames.h"
#include "APSnapshotCalculator.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"

#include <QWindow>

APHistoryModule::APHistoryModule(const APModuleContext &context)
    : m_context(context)
{ }

APHistoryModule::~APHistoryModule()
{
    // The observer registered in mw_viewDidLoad is a lambda that captures this, so it is removed
    // before the module is gone.
    if (m_context.notificationCenter)
        m_context.notificationCenter->removeObservers(this);
}

void APHistoryModule::mw_viewDidLoad()
{
    // The base class finishes its own loading before the connections are made.
    APModule::mw_viewDidLoad();
    if (m_context.notificationCenter)
        m_context.notificationCenter->addObserver(
            APNotificationWindowDidShow, this, [this](const MWNotification &) { mainWindowDidShow(); });
    if (m_context.preferences) {
        connect(
            m_context.preferences, &MWPreferences::shouldKeepAboveChanged, this, [this] { updateLevel(); });
        connect(
            m_context.preferences, &MWPreferences::isBackgroundAppChanged, this, [this] { updateLevel(); });
    }
    connect(ui.viewButton, &QAbstractButton::clicked, this, [this] { showMore(); });
    ui.viewButton->show();
}

void APHistoryModule::showMore()
{
    // Posted on every call, whether or not a history window is already open.
    if (m_context.notificationCenter)
        m_context.notificationCenter->postNotificationName(MWNotificationDisableWindowClosing);
    if (!m_chartWindowController) {
        // The calculator is made once and kept, so a window opened after an earlier one closed
        // reuses it.
        if (!m_snapshotCalculator)
            m_snapshotCalculator = std::make_shared<APSnapshotCalculator>(m_context.snapshotStore);
        m_chartWindowController = MWWindowController::controller<APChartWindowController>();
        m_chartWindowController->setSnapshotCalculator(m_snapshotCalculator);
        m_chartWindowController->setAppearance(m_context.appearance);
        m_chartWindowController->setTimeZoneWatcher(m_context.timeZoneWatcher);
        connect(m_chartWindowController.get(), &APChartWindowController::windowWillClose, this,
            [this] { windowWillClose(); });
        connect(m_chartWindowController.get(), &APChartWindowController::preferencesRequested, this, [this] {
            if (m_context.notificationCenter)
                m_context.notificationCenter->postNotificationName(APNotificationOpenPreferences);
        });
        // Shown before updateLevel so the window has a native handle to set the keep-above flag
        // on.
        m_chartWindowController->window()->show();
        updateLevel();
    }
    // Runs both for a newly made window and for one that was already open.
    bringWindowForward();
}

void APHistoryModule::windowWillClose()
{
    // Called from the window's own close event: the controller and its
    // window go once that event is over.
    if (m_chartWindowController)
        m_chartWindowController.release()->deleteLater();
    if (m_context.notificationCenter)
        m_context.notificationCenter->postNotificationName(MWNotificationEnableWindowClosing);
}

void APHistoryModule::mainWindowDidShow()
{
    if (m_chartWindowController)
        bringWindowForward();
}

void APHistoryModule::updateLevel()
{
    if (!m_chartWindowController || !m_context.preferences)
        return;
    QWidget *window = m_chartWindowController->window();
    const bool keepAbove = m_context.preferences->shouldKeepAbove();
    // On the native window, so that the window is not unmapped and mapped
    // again as changing the widget's flags would.
    if (QWindow *handle = window->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, keepAbove);
    else
        window->setWindowFlag(Qt::WindowStaysOnTopHint, keepAbove);
}

void APHistoryModule::bringWindowForward()
{
    // Called only with a controller present: showMore has just ensured one, and mainWindowDidShow
    // checks first.
    QWidget *window = m_chartWindowController->window();
    // A minimized window is restored before it is raised and activated.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

#include "moc_APHistoryModule.cpp"
