#pragma once

#include "APStatusToolTip.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>

class APMainWindowController;
class MWCore;
class MWNotification;
class APPreferencesWindowCommands;
class PLSingleInstance;
class PLStatusItemHost;
class PLTimeZoneWatcher;
class STStatusItem;

// Ties the parts of the app together: starts them in order at launch, owns
// the status item and keeps its badge current, and follows the settings
// that change the badge and the taskbar presence.
class APAppDelegate : public QObject
{
    Q_OBJECT

public:
    using HostFactory = std::function<std::unique_ptr<PLStatusItemHost>()>;

    // Launches on the first turn of the event loop. When Ampora already runs
    // in this session, asks that instance to come forward and quits instead.
    explicit APAppDelegate(QObject *parent = nullptr);
    // For tests: no single-instance check, no automatic launch, the status
    // item shown through the given host.
    explicit APAppDelegate(HostFactory hostFactory, QObject *parent = nullptr);
    ~APAppDelegate() override;

    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();

    STStatusItem *statusItem() const { return m_statusItem.get(); }
    APMainWindowController *mainWindowController() const { return m_mainWindowController.get(); }
    MWCore *core() const { return m_core.get(); }
    bool hasLaunched() const { return m_hasLaunched; }

    // The Preferences and About commands; the preferences window is made on
    // first use.
    void openPreferences(bool showGeneral);
    void openAbout();
    APPreferencesWindowCommands *preferencesWindowCommands();

    void setupCoreData();
    void makeStatusItemIfNeeded();
    void updateStatusItem();
    void showHideDockIcon();
    void addNotificationObservers();

    // The main window and the welcome window.
    void makeMainWindowControllerIfNeeded();
    void addMWCNotificationObservers();
    void handLaunchConfigurationToCore();
    void showOrHideMainWindowAtLaunch();
    // Shows the main window unless the welcome window is open.
    void showMainWindow();
    // A second start, or the desktop asking for the app: the main window
    // comes forward, or the welcome window while it is open.
    void reopen();
    void updateMWCRunAtLogin();
    void didToggleRunAtLogin(const MWNotification &notification);
    void welcomeWindowDidOpen();
    void welcomeWindowDidClose();

    // The badge font: the desktop's font where its digits are all one
    // width, else its fixed-width font, at 12 points.
    static QFont badgeFont();
    // "57%, 02:05 remaining" and the like.
    static APStatusToolTip toolTip();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPreferences();
    void watchTimeZone();
    // The user guide shipped in the bundle, in the desktop's browser.
    static void openHelp();
    void applyDockIconMode(QWidget *window, bool showInTaskbar);

    HostFactory m_hostFactory;
    std::unique_ptr<STStatusItem> m_statusItem;
    std::unique_ptr<PLTimeZoneWatcher> m_timeZoneWatcher;
    std::unique_ptr<MWCore> m_core;
    std::unique_ptr<APMainWindowController> m_mainWindowController;
    std::unique_ptr<PLSingleInstance> m_singleInstance;
    bool m_hasLaunched = false;
    bool m_observersAdded = false;
    std::unique_ptr<APPreferencesWindowCommands> m_preferencesWindowCommands;
};
