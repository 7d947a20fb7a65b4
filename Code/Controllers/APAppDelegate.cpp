/*
 * Runs the tray application. The main constructor claims the single-instance bus name or quits. It
 * then builds the long-lived objects, publishes each as a shared instance, and leaves the rest of
 * the launch to the first event-loop turn. The launch order follows dependencies: the snapshot
 * store before the recorder, and the status item and time-zone watcher before the main window
 * controller that receives them. After launch it keeps the panel badge and tooltip in step with
 * the battery and the settings. It also switches top-level windows between the taskbar and tool
 * kinds as the show-dock-icon setting changes, and wires the settings, help and welcome actions.
 */
#include "APAppDelegate.h"

#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "APChargeLimitKeeper.h"
#include "APMainWindowController.h"
#include "APMenuBarTitle.h"
#include "APModuleListViewController.h"
#include "APNotificationNames.h"
#include "APPreferencesWindowCommands.h"
#include "APSnapshotRecorder.h"
#include "APSnapshotStore.h"
#include "MWCConfig.h"
#include "MWCHappinessManager.h"
#include "MWCWelcomeNotifications.h"
#include "MWCore.h"
#include "MWNWindowStack.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWPreferencesWindowController.h"
#include "MWUserNotificationCenter.h"
#include "MWViewController.h"
#include "PLAppearance.h"
#include "PLBundle.h"
#include "PLChargeLimit.h"
#include "PLDesktopNotifications.h"
#include "PLLogCategories.h"
#include "PLPowerSources.h"
#include "PLPowerSupplyScanner.h"
#include "PLSharedInstance.h"
#include "PLSingleInstance.h"
#include "PLSleepWake.h"
#include "PLStatusItemHost.h"
#include "PLSysfsPowerSources.h"
#include "PLTimeZoneWatcher.h"
#include "PLWindowSystem.h"
#include "PLWorkspace.h"
#include "STStatusItem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {
// True only when every digit 1–9 has the same advance as 0, so the badge's figures keep their
// width as the charge changes.
bool hasEvenDigits(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(digit)), zero))
            return false;
    return true;
}

// Windows that appear in the taskbar or not; menus, tooltips and the like
// are left alone.
bool isTaskbarCandidate(const QWidget *widget)
{
    // The XEmbed tray's own icon window is Qt's, docked into the panel: made a
    // tool window it is mapped as a window of its own and no longer closes.
    if (!widget->isWindow() || widget->inherits("QSystemTrayIconSys"))
        return false;
    // The main window decides for itself (in the taskbar only while it
    // floats free).
    if (widget->property("_ampora_managesTaskbarPresence").toBool())
        return false;
    // A tool window carrying a saved kind was turned into a tool by applyDockIconMode, so it
    // counts as a candidate and can go back.
    const Qt::WindowType type = widget->windowType();
    // A window made as a tool window (a notification) stays one; only
    // windows that were normal windows before the switch hid them go back.
    if (type == Qt::Tool && !widget->property("_ampora_kindInTaskbar").isValid())
        return false;
    // Popups, menus and any other window type are not candidates.
    return type == Qt::Window || type == Qt::Tool || type == Qt::Dialog;
}
} // namespace

APAppDelegate::APAppDelegate(QObject *parent)
    : QObject(parent)
    , m_hostFactory(&PLStatusItemHost::create)
{
    // The name is claimed before anything is built. A second instance builds nothing and leaves on
    // the next loop turn.
    m_singleInstance = std::make_unique<PLSingleInstance>(QDBusConnection::sessionBus());
    if (!m_singleInstance->claim()) {
        // The running instance has been asked to come forward.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return;
    }
    connect(m_singleInstance.get(), &PLSingleInstance::activationRequested, this, &APAppDelegate::reopen);
    // Without its bus the app has no panel icon and no single-instance name:
    // the session is over, and so is the app.
    connect(m_singleInstance.get(), &PLSingleInstance::sessionBusLost, this, [] {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("The session bus went away; the session is over and Ampora quits");
        QCoreApplication::exit(0);
    });
    makeLongLivedObjects();
    // The will-finish steps run now, before the loop. The did-finish steps are queued so they run
    // on the first loop turn.
    applicationWillFinishLaunching();
    QMetaObject::invokeMethod(this, &APAppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
}

// Takes a caller-supplied status-item host. It builds only the long-lived objects, with no
// instance claim, no event filter and no launch steps; those come only from calling the launch
// methods.
APAppDelegate::APAppDelegate(HostFactory hostFactory, QObject *parent)
    : QObject(parent)
    , m_hostFactory(std::move(hostFactory))
{
    makeLongLivedObjects();
}

// Both checks matter: a second instance never made a notification center, and the application
// object may already be gone.
APAppDelegate::~APAppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_notificationCenter)
        m_notificationCenter->removeObservers(this);
}

template <class T> void APAppDelegate::publish(T *object)
{
    // The wrappers hold raw pointers to objects this delegate owns and live in m_publications for
    // as long as the delegate.
    m_publications.push_back(std::make_shared<PLSharedInstance<T>>(object));
}

void APAppDelegate::makeLongLivedObjects()
{
    // The notification center, preferences, sleep/wake watcher and appearance come first, because
    // the battery, the notifications and the charge-limit keeper take them as arguments.
    m_notificationCenter = std::make_unique<MWNotificationCenter>();
    publish(m_notificationCenter.get());
    m_preferences = std::make_unique<MWPreferences>(MWPreferences::defaultSettingsPath());
    publish(m_preferences.get());
    m_sleepWake = PLSleepWake::watchingSystemBus();
    publish(m_sleepWake.get());
    m_appearance = std::make_unique<PLAppearance>(QDBusConnection::sessionBus());
    publish(m_appearance.get());
    MWPreferences *preferences = m_preferences.get();
    // Known full-charge voltages start from the preferences. Any voltage learned later is written
    // back through the lambda, keyed by battery.
    PLConversionVoltages voltages(
        preferences->batteryFullVoltages(), [preferences](const QString &battery, qint64 microVolts) {
            preferences->setBatteryFullVoltage(battery, microVolts);
        });
    m_battery = std::make_unique<APBattery>(std::make_unique<PLSysfsPowerSources>(
        PLPowerSupplyScanner::defaultRoot(), m_sleepWake.get(), std::move(voltages)));
    publish(m_battery.get());
    m_userNotificationCenter = std::make_unique<MWUserNotificationCenter>(PLDesktopNotifications::create());
    publish(m_userNotificationCenter.get());
    m_batteryNotifications = std::make_unique<APBatteryNotifications>(
        m_battery.get(), m_preferences.get(), m_userNotificationCenter.get(), m_sleepWake.get());
    publish(m_batteryNotifications.get());
    // The charge limit itself is not published; only its keeper is.
    m_chargeLimit = std::make_unique<PLChargeLimit>();
    m_chargeLimitKeeper = std::make_unique<APChargeLimitKeeper>(
        m_battery.get(), m_preferences.get(), m_userNotificationCenter.get(), m_chargeLimit.get());
    publish(m_chargeLimitKeeper.get());

    MWCore::WelcomeRecord record;
    // MWCore reads and sets whether the welcome window was shown only through these two callbacks,
    // which go to the preferences.
    record.wasShown = [preferences] { return preferences->welcomeWindowShown(); };
    record.markShown = [preferences] { preferences->setWelcomeWindowShown(true); };
    m_core = std::make_unique<MWCore>(m_notificationCenter.get(), std::move(record));
    publish(m_core.get());
}

void APAppDelegate::applicationWillFinishLaunching()
{
    // The filter sees every widget's Polish event, which eventFilter uses to give new windows the
    // current taskbar mode.
    qApp->installEventFilter(this);
    showHideDockIcon();
    MWPreferences::sharedPreferences()->renewLoginItem();
}

void APAppDelegate::applicationDidFinishLaunching()
{
    // The store must exist before the recorder, which takes its pointer. Each is made only once,
    // so the guards reuse them on a repeated call.
    setupCoreData();
    if (!m_snapshotRecorder) {
        m_snapshotRecorder
            = std::make_unique<APSnapshotRecorder>(m_battery.get(), m_snapshotStore.get(), m_sleepWake.get());
        publish(m_snapshotRecorder.get());
    }
    m_snapshotRecorder->start();
    MWNWindowStack::installIn(m_userNotificationCenter.get());
    m_batteryNotifications->start();
    m_chargeLimitKeeper->applyAtStart();
    makeStatusItemIfNeeded();
    updateStatusItem();
    watchTimeZone();
    // This comes after the store, the status item and the time-zone watcher, because the
    // controller's context and setStatusItem read them.
    makeMainWindowControllerIfNeeded();
    addMWCNotificationObservers();
    // This needs the main window controller made just above, since it hands the core the main
    // window.
    handLaunchConfigurationToCore();
    addNotificationObservers();
    showOrHideMainWindowAtLaunch();
    m_core->showAnyVisibleWindows();
    // The launched flag is set only after every step above has run.
    m_hasLaunched = true;
}

void APAppDelegate::setupCoreData()
{
    if (!m_snapshotStore)
        m_snapshotStore = std::make_unique<APSnapshotStore>(
            APSnapshotStore::defaultStorePath(), APSnapshotStore::OpenMode::CreateIfMissing);
}

QFont APAppDelegate::badgeFont()
{
    // The menu bar font at 12 pt is used when its digits are even. Otherwise the system fixed font
    // is used if it really is fixed-pitch; if not, the menu font is used anyway.
    QFont menuFont = QApplication::font("QMenuBar");
    menuFont.setPointSizeF(12);
    menuFont.setWeight(QFont::Normal);
    if (hasEvenDigits(menuFont))
        return menuFont;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(12);
    fixed.setWeight(QFont::Normal);
    return QFontInfo(fixed).fixedPitch() ? fixed : menuFont;
}

void APAppDelegate::makeStatusItemIfNeeded()
{
    if (m_statusItem)
        return;
    // Made once. The host comes from m_hostFactory, so the constructor used decides it. The black
    // and white badge colours stand until updateStatusItem applies the title's colours.
    m_statusItem = std::make_unique<STStatusItem>(QStringLiteral("icon-statusitem"),
        QStringLiteral("icon-statusitem-highlight"), QStringLiteral("icon-statusitem"), m_hostFactory(),
        m_appearance.get());
    m_statusItem->setBadgeColor(Qt::black);
    m_statusItem->setBadgeColorDark(Qt::white);
    m_statusItem->setBadgeFont(badgeFont());
}

APStatusToolTip APAppDelegate::toolTip() const
{
    return APStatusToolTip::fromInputs(APStatusToolTipInputs::current(*m_battery));
}

void APAppDelegate::updateStatusItem()
{
    if (!m_statusItem)
        return;
    const APMenuBarTitle title
        = APMenuBarTitle::fromInputs(APMenuBarTitleInputs::current(*m_battery, *m_preferences));

    // A colour changes only when the title gives one; otherwise the last colour stays.
    if (title.color)
        m_statusItem->setBadgeColor(*title.color);
    if (title.darkColor)
        m_statusItem->setBadgeColorDark(*title.darkColor);
    const APStatusToolTip tip = toolTip();
    m_statusItem->setToolTip(tip.title, tip.text);
    // A charge level is passed only when a battery is installed and reports one; otherwise
    // nullopt.
    m_statusItem->setBatteryState(m_battery->hasBatteryInstalled() && m_battery->hasChargeLevel()
            ? std::optional(m_battery->chargeLevel())
            : std::nullopt,
        m_battery->isCharging(), title.isRed);
    m_statusItem->setBadge(title.text);
}

void APAppDelegate::addNotificationObservers()
{
    // The guard keeps a second call from adding every observer and connection twice.
    if (m_observersAdded)
        return;
    m_observersAdded = true;
    MWNotificationCenter *center = m_notificationCenter.get();
    center->addObserver(
        APNotificationOpenPreferences, this, [this](const MWNotification &) { openPreferences(); });

    // Setting changes are applied on a later turn of the event loop, never
    // inside the setter that made them.
    const MWPreferences *preferences = m_preferences.get();
    using Changed = void (MWPreferences::*)();
    auto later = [this, preferences](Changed changed, void (APAppDelegate::*reaction)()) {
        // A queued connection runs the reaction on a later loop turn, after the setter has
        // returned.
        connect(preferences, changed, this, reaction, Qt::QueuedConnection);
    };
    later(&MWPreferences::showDockIconChanged, &APAppDelegate::showHideDockIcon);
    later(&MWPreferences::startAtLoginChanged, &APAppDelegate::updateMWCRunAtLogin);
    for (Changed changed : {&MWPreferences::usePercentagesChanged, &MWPreferences::showTimeInMenuBarChanged,
             &MWPreferences::redIconChanged})
        later(changed, &APAppDelegate::updateStatusItem);

    // The module list announces every refresh, with or without a battery,
    // so the badge follows it and not the battery's own announcement.
    center->addObserver(
        APNotificationValuesDidChange, this, [this](const MWNotification &) { updateStatusItem(); });
}

void APAppDelegate::applyDockIconMode(QWidget *window, bool showInTaskbar)
{
    const bool isTool = window->windowType() == Qt::Tool;
    // The window already has the right kind: a tool while the taskbar is off, or any other kind
    // while it is on. Nothing changes.
    if (isTool == !showInTaskbar)
        return;
    // A dialog stays a dialog when it comes back to the taskbar.
    static const char *const kindInTaskbar = "_ampora_kindInTaskbar";
    const bool wasVisible = window->isVisible();
    Qt::WindowType kind = Qt::Tool;
    if (showInTaskbar) {
        const QVariant saved = window->property(kindInTaskbar);
        // Coming back, the kind saved when the window left is restored, so a dialog returns as a
        // dialog; without a saved kind it becomes a plain window.
        kind = saved.isValid() ? Qt::WindowType(saved.toInt()) : Qt::Window;
    } else {
        window->setProperty(kindInTaskbar, int(window->windowType()));
    }
    // Only the type bits are replaced; every other window flag is kept.
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | kind);
    // Changing window flags hides a widget, so a window that was visible is shown again.
    if (wasVisible)
        window->show();
}

void APAppDelegate::showHideDockIcon()
{
    const bool showInTaskbar = m_preferences->showDockIcon();
    QWidget *active = QApplication::activeWindow();
    // The status item is skipped so its own widget never changes kind.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (isTaskbarCandidate(widget) && widget != m_statusItem.get())
            applyDockIconMode(widget, showInTaskbar);
    if (!showInTaskbar && active) {
        // Changing a window's kind hides and maps it again, which costs it
        // the focus; give it back once the window manager has caught up.
        QPointer<QWidget> window(active);
        QTimer::singleShot(100, this, [window] {
            if (window && window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        });
    }
}

bool APAppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // Windows made after the mode was set get it before they first appear.
    if (event->type() == QEvent::Polish && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // Only windows not yet visible are changed here; visible ones change only through
        // showHideDockIcon.
        if (isTaskbarCandidate(widget) && widget != m_statusItem.get() && !widget->isVisible())
            applyDockIconMode(widget, m_preferences->showDockIcon());
    }
    // The event is always passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

void APAppDelegate::openPreferences()
{
    openPreferences(true);
}

APPreferencesWindowCommands *APAppDelegate::preferencesWindowCommands()
{
    // The commands object is made on first use and then reused by every preferences and about
    // request.
    if (!m_preferencesWindowCommands)
        m_preferencesWindowCommands
            = std::make_unique<APPreferencesWindowCommands>(m_preferences.get(), m_appearance.get());
    return m_preferencesWindowCommands.get();
}

void APAppDelegate::openPreferences(bool showGeneral)
{
    preferencesWindowCommands()->openPreferences(showGeneral);
}

void APAppDelegate::openAbout()
{
    preferencesWindowCommands()->openAbout();
}

void APAppDelegate::makeMainWindowControllerIfNeeded()
{
    if (m_mainWindowController)
        return;
    APMainWindowContext context;
    context.battery = m_battery.get();
    context.preferences = m_preferences.get();
    context.core = m_core.get();
    context.notificationCenter = m_notificationCenter.get();
    context.appearance = m_appearance.get();
    context.snapshotStore = m_snapshotStore.get();
    context.timeZoneWatcher = m_timeZoneWatcher.get();
    m_mainWindowController = MWWindowController::controller<APMainWindowController>(context);
    m_mainWindowController->setStatusItem(m_statusItem.get());
    m_mainWindowController->window();

    m_mainWindowController->addSettingsMenuAction(APMainWindowController::MenuSection::Preferences,
        QStringLiteral("&Preferences…"), [this] { openPreferences(true); });
    // The preferences window controller may not exist yet. When it is made later, the connection
    // at the end hands it over.
    if (MWPreferencesWindowController *preferences
        = preferencesWindowCommands()->preferencesWindowController())
        m_mainWindowController->setPreferencesWindowController(preferences);
    // A window the desktop places itself cannot be put back by Ampora.
    m_mainWindowController
        ->addSettingsMenuAction(APMainWindowController::MenuSection::Window, QStringLiteral("&Reset Window"),
            [this] { m_mainWindowController->resetWindow(); })
        ->setVisible(PLWindowSystem::canPlaceWindows());
    m_mainWindowController->addSettingsMenuAction(APMainWindowController::MenuSection::Window,
        QStringLiteral("Power H&istory…"), [this] { m_mainWindowController->showPowerHistory(); });
    m_mainWindowController->addSettingsMenuAction(APMainWindowController::MenuSection::Help,
        QStringLiteral("&Tips"), [this] { m_mainWindowController->showTips(); });
    m_mainWindowController->addSettingsMenuAction(
        APMainWindowController::MenuSection::Help, QStringLiteral("Ampora &Help"), [] { openHelp(); });
    // The support item is added only with a support page. The rating item below is added either
    // way but hidden without a web site.
    if (!PLWorkspace::supportPage().isEmpty())
        m_mainWindowController->addSettingsMenuAction(APMainWindowController::MenuSection::Help,
            QStringLiteral("Supp&ort…"), [] { PLWorkspace::openWebPage(PLWorkspace::supportPage()); });
    m_mainWindowController
        ->addSettingsMenuAction(APMainWindowController::MenuSection::Help, QStringLiteral("Rat&e Ampora…"),
            [this] { m_core->rateApp(); })
        ->setVisible(!PLWorkspace::webSite().isEmpty());
    m_mainWindowController->addSettingsMenuAction(APMainWindowController::MenuSection::Help,
        QStringLiteral("&Welcome to Ampora…"), [this] { m_core->showWindow(); });
    connect(preferencesWindowCommands(), &APPreferencesWindowCommands::preferencesWindowControllerCreated,
        m_mainWindowController.get(), [this](MWPreferencesWindowController *preferences) {
            m_mainWindowController->setPreferencesWindowController(preferences);
        });
}

void APAppDelegate::openHelp()
{
    const QString guide = PLBundle::userGuidePath();
    // An empty path and a failed open both log a warning and show the box; the box's wording tells
    // the two apart.
    if (guide.isEmpty() || !PLWorkspace::openFile(guide)) {
        qCWarning(lcWindow).noquote() << QStringLiteral("Could not open the user guide");
        showHelpFailure(guide);
    }
}

void APAppDelegate::showHelpFailure(const QString &guide)
{
    // Said once, briefly, where the user looks: the menu item did nothing
    // visible otherwise.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Ampora Help"),
        guide.isEmpty() ? QStringLiteral("Ampora's guide is missing from this installation.")
                        : QStringLiteral("No program opened Ampora's guide."),
        QMessageBox::Ok);
    // The path is shown, selectable for copying, only when one is known.
    if (!guide.isEmpty()) {
        box->setInformativeText(QStringLiteral("You can open it yourself in a web browser:\n%1").arg(guide));
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // The box deletes itself when closed and does not block the rest of the app.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
    box->raise();
    box->activateWindow();
}

void APAppDelegate::watchTimeZone()
{
    // Dates in the history are local: a new zone must reach ICU and every
    // open history window (each follows the watcher), not only the next
    // process.
    if (!m_timeZoneWatcher)
        m_timeZoneWatcher = std::make_unique<PLTimeZoneWatcher>();
}

void APAppDelegate::addMWCNotificationObservers()
{
    MWNotificationCenter *center = m_notificationCenter.get();
    center->addObserver(
        MWCWelcomeNotifications::didOpen, this, [this](const MWNotification &) { welcomeWindowDidOpen(); });
    center->addObserver(
        MWCWelcomeNotifications::didClose, this, [this](const MWNotification &) { welcomeWindowDidClose(); });
    center->addObserver(MWCWelcomeNotifications::didToggleRunAtLogin, this,
        [this](const MWNotification &notification) { didToggleRunAtLogin(notification); });
}

void APAppDelegate::handLaunchConfigurationToCore()
{
    // The config is handed to the core by move, so the core owns it from then on.
    auto config = std::make_unique<MWCConfig>();
    m_core->happinessManager()->setMainWindow(m_mainWindowController->window());
    config->setShowsRunAtLoginButton(true);
    config->setAppRunsAtLogin(m_preferences->startAtLogin());
    // A rating page is set only with a web site, and that address is parsed in strict mode.
    if (!PLWorkspace::webSite().isEmpty())
        config->setRatingPage(QUrl(PLWorkspace::webSite(), QUrl::StrictMode));
    m_core->applicationDidLaunchWithConfig(std::move(config));
}

void APAppDelegate::showOrHideMainWindowAtLaunch()
{
    // When the core cannot show the main window, launch leaves that window alone.
    if (!m_core->canShowMainWindow())
        return;
    if (m_preferences->hideAtStartup())
        m_mainWindowController->actuallyHideWindow(false);
    else
        m_mainWindowController->actuallyShowWindow(true);
}

void APAppDelegate::showMainWindow()
{
    // Any of these may be missing before launch finishes or in a second instance, so this does
    // nothing then.
    if (!m_core || !m_mainWindowController || !m_core->canShowMainWindow())
        return;
    m_mainWindowController->actuallyShowWindow(true);
}

// This answers an activation request from another launch. It shows the main window if allowed,
// otherwise the core's own window, and then any windows the core keeps visible.
void APAppDelegate::reopen()
{
    if (!m_core || !m_mainWindowController)
        return;
    if (m_core->canShowMainWindow())
        m_mainWindowController->actuallyShowWindow(true);
    else
        m_core->showWindow();
    m_core->showAnyVisibleWindows();
}

void APAppDelegate::updateMWCRunAtLogin()
{
    // The core's config exists only after handLaunchConfigurationToCore, so before that the
    // setting is not passed on.
    if (m_core && m_core->config())
        m_core->config()->setAppRunsAtLogin(m_preferences->startAtLogin());
}

void APAppDelegate::didToggleRunAtLogin(const MWNotification &notification)
{
    // Without the key the sender said nothing about it: turning the login
    // item off on a malformed notification would be a change nobody asked for.
    const QVariant enabled = notification.userInfo.value(MWCWelcomeNotifications::enabledKey);
    if (!enabled.isValid())
        return;
    // Writing the preference also emits startAtLoginChanged, which later calls
    // updateMWCRunAtLogin.
    m_preferences->setStartAtLogin(enabled.toBool());
}

void APAppDelegate::welcomeWindowDidOpen()
{
    // Opening the welcome window syncs the core's run-at-login state and hides the main window.
    updateMWCRunAtLogin();
    if (m_mainWindowController)
        m_mainWindowController->actuallyHideWindow(true);
}

void APAppDelegate::welcomeWindowDidClose()
{
    // Closing the welcome window shows the main window again.
    if (m_mainWindowController)
        m_mainWindowController->actuallyShowWindow(true);
}

#include "moc_APAppDelegate.cpp"
