#pragma once

#include "APStatusToolTip.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class APBattery;
class APBatteryNotifications;
class APChargeLimitKeeper;
class PLChargeLimit;
class APMainWindowController;
class APSnapshotRecorder;
class APSnapshotStore;
class MWCore;
class MWNotification;
class MWNotificationCenter;
class MWPreferences;
class MWUserNotificationCenter;
class PLAppearance;
class APPreferencesWindowCommands;
class PLSingleInstance;
class PLSleepWake;
class PLStatusItemHost;
class PLTimeZoneWatcher;
class STStatusItem;

// Ties the parts of the app together: owns every long-lived object (the
// notification centre, settings, sleep watcher, appearance, battery model,
// delivery centre, notification rules, core framework, history store,
// recorder, status item, time zone watcher, main window), hands them to the
// classes that use them and publishes them for their shared accessors;
// makes them in dependency order and destroys them in reverse, starts them
// at launch, keeps the status item's badge current, and follows the
// settings that change the badge and the taskbar presence.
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

    MWNotificationCenter *notificationCenter() const { return m_notificationCenter.get(); }
    MWPreferences *preferences() const { return m_preferences.get(); }
    PLSleepWake *sleepWake() const { return m_sleepWake.get(); }
    PLAppearance *appearance() const { return m_appearance.get(); }
    APBattery *battery() const { return m_battery.get(); }
    MWUserNotificationCenter *userNotificationCenter() const { return m_userNotificationCenter.get(); }
    APBatteryNotifications *batteryNotifications() const { return m_batteryNotifications.get(); }
    // Set up at launch; null before.
    APSnapshotStore *snapshotStore() const { return m_snapshotStore.get(); }
    // Made at launch, once the store is set up; null before.
    APSnapshotRecorder *snapshotRecorder() const { return m_snapshotRecorder.get(); }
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
    APStatusToolTip toolTip() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeLongLivedObjects();
    template <class T> void publish(T *object);
    void openPreferences();
    void watchTimeZone();
    // The user guide shipped in the bundle, in the desktop's browser.
    static void openHelp();
    // Tells the user that the guide did not open, and where it is.
    static void showHelpFailure(const QString &guide);
    void applyDockIconMode(QWidget *window, bool showInTaskbar);

    HostFactory m_hostFactory;
    std::unique_ptr<PLSingleInstance> m_singleInstance;
    // Declared in the order they depend on each other, so that each is
    // destroyed before what it uses.
    std::unique_ptr<MWNotificationCenter> m_notificationCenter;
    std::unique_ptr<MWPreferences> m_preferences;
    std::unique_ptr<PLSleepWake> m_sleepWake;
    std::unique_ptr<PLAppearance> m_appearance;
    std::unique_ptr<APBattery> m_battery;
    std::unique_ptr<MWUserNotificationCenter> m_userNotificationCenter;
    std::unique_ptr<APBatteryNotifications> m_batteryNotifications;
    std::unique_ptr<PLChargeLimit> m_chargeLimit;
    std::unique_ptr<APChargeLimitKeeper> m_chargeLimitKeeper;
    std::unique_ptr<MWCore> m_core;
    // Its saves are written out when it goes, after every reader and
    // writer below.
    std::unique_ptr<APSnapshotStore> m_snapshotStore;
    std::unique_ptr<APSnapshotRecorder> m_snapshotRecorder;
    std::unique_ptr<STStatusItem> m_statusItem;
    std::unique_ptr<PLTimeZoneWatcher> m_timeZoneWatcher;
    std::unique_ptr<APMainWindowController> m_mainWindowController;
    // Withdrawn first, before any of the objects above goes.
    std::vector<std::shared_ptr<void>> m_publications;
    bool m_hasLaunched = false;
    bool m_observersAdded = false;
    std::unique_ptr<APPreferencesWindowCommands> m_preferencesWindowCommands;
};
