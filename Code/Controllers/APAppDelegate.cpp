#include "APAppDelegate.h"

#include "APBattery.h"
#include "APBatteryNotifications.h"
#include "APMenuBarTitle.h"
#include "APPreferencesWindowCommands.h"
#include "APSnapshotRecorder.h"
#include "APSnapshotStore.h"
#include "MWNWindowStack.h"
#include "MWNotificationCenter.h"
#include "MWPreferences.h"
#include "MWUserNotificationCenter.h"
#include "PLAppearance.h"
#include "PLSingleInstance.h"
#include "PLStatusItemHost.h"
#include "PLSystemLog.h"
#include "STStatusItem.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTimer>
#include <QWidget>

namespace {
const QString APNotificationValuesDidChange = QStringLiteral("APNotification.valuesDidChange");
const QString APNotificationOpenPreferences = QStringLiteral("APNotification.openPreferences");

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
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Tool || type == Qt::Dialog;
}
} // namespace

APAppDelegate::APAppDelegate(QObject *parent)
    : QObject(parent)
    , m_hostFactory(&PLStatusItemHost::create)
{
    m_singleInstance = std::make_unique<PLSingleInstance>(QDBusConnection::sessionBus());
    if (!m_singleInstance->claim()) {
        // The running instance has been asked to come forward.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return;
    }
    connect(m_singleInstance.get(), &PLSingleInstance::activationRequested, this, &APAppDelegate::reopen);
    applicationWillFinishLaunching();
    QMetaObject::invokeMethod(this, &APAppDelegate::applicationDidFinishLaunching, Qt::QueuedConnection);
}

APAppDelegate::APAppDelegate(HostFactory hostFactory, QObject *parent)
    : QObject(parent)
    , m_hostFactory(std::move(hostFactory))
{ }

APAppDelegate::~APAppDelegate()
{
    if (qApp)
        qApp->removeEventFilter(this);
    MWNotificationCenter::defaultNotificationCenter()->removeObservers(this);
}

void APAppDelegate::applicationWillFinishLaunching()
{
    MWPreferences::sharedPreferences();
    qApp->installEventFilter(this);
    showHideDockIcon();
}

void APAppDelegate::applicationDidFinishLaunching()
{
    setupCoreData();
    // The recorder's start is also the battery model's first use.
    APSnapshotRecorder::sharedInstance()->start();
    MWNWindowStack::installIn(MWUserNotificationCenter::defaultNotificationCenter());
    APBatteryNotifications::sharedNotificationCenter()->start();
    makeStatusItemIfNeeded();
    updateStatusItem();
    addNotificationObservers();
    m_hasLaunched = true;
}

void APAppDelegate::setupCoreData()
{
    APSnapshotStore::setupStore(APSnapshotStore::OpenMode::CreateIfMissing);
}

QFont APAppDelegate::badgeFont()
{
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
    m_statusItem = std::make_unique<STStatusItem>(QStringLiteral("icon-statusitem"),
        QStringLiteral("icon-statusitem-highlight"), QStringLiteral("icon-statusitem"), m_hostFactory());
    m_statusItem->setBadgeColor(Qt::black);
    m_statusItem->setBadgeColorDark(Qt::white);
    m_statusItem->setBadgeFont(badgeFont());
}

APStatusToolTip APAppDelegate::toolTip()
{
    const APBattery *battery = APBattery::sharedInstance();
    APStatusToolTipInputs inputs;
    inputs.hasBatteryInstalled = battery->hasBatteryInstalled();
    inputs.chargeLevel = battery->chargeLevel();
    inputs.timeRemainingEstimate = battery->timeRemainingEstimate();
    inputs.isCharging = battery->isCharging();
    inputs.isConnectedToPowerSource = battery->isConnectedToPowerSource();
    inputs.isFullyCharged = battery->isFullyCharged();
    return APStatusToolTip::fromInputs(inputs);
}

void APAppDelegate::updateStatusItem()
{
    if (!m_statusItem)
        return;
    const MWPreferences *preferences = MWPreferences::sharedPreferences();
    const APBattery *battery = APBattery::sharedInstance();
    const APMenuBarTitle title
        = APMenuBarTitle::fromInputs(APMenuBarTitleInputs::current(*battery, *preferences));

    if (title.color)
        m_statusItem->setBadgeColor(*title.color);
    if (title.darkColor)
        m_statusItem->setBadgeColorDark(*title.darkColor);
    const APStatusToolTip tip = toolTip();
    m_statusItem->setToolTip(tip.title, tip.text);
    m_statusItem->setBatteryState(
        battery->hasBatteryInstalled() ? std::optional(battery->chargeLevel()) : std::nullopt,
        battery->isCharging(), title.isRed);
    m_statusItem->setBadge(title.text);
}

void APAppDelegate::addNotificationObservers()
{
    if (m_observersAdded)
        return;
    m_observersAdded = true;
    MWNotificationCenter *center = MWNotificationCenter::defaultNotificationCenter();
    center->addObserver(
        APNotificationOpenPreferences, this, [this](const MWNotification &) { openPreferences(); });

    // Setting changes are applied on a later turn of the event loop, never
    // inside the setter that made them.
    const MWPreferences *preferences = MWPreferences::sharedPreferences();
    auto later = [this](void (APAppDelegate::*reaction)()) {
        return [this, reaction] { QMetaObject::invokeMethod(this, reaction, Qt::QueuedConnection); };
    };
    preferences->observe(QStringLiteral("showDockIcon"), this, later(&APAppDelegate::showHideDockIcon));
    // "startAtLogin" is followed by the login-item upkeep that comes with the main window's commands.
    for (const char *key : {"usePercentages", "showTimeInMenuBar", "redIcon"})
        preferences->observe(QLatin1String(key), this, later(&APAppDelegate::updateStatusItem));

    center->addObserver(
        APNotificationValuesDidChange, this, [this](const MWNotification &) { updateStatusItem(); });
    // Until the module list relays every refresh as "APNotification.valuesDidChange",
    // the battery's own announcement keeps the badge current.
    center->addObserver(
        APValuesDidChangeNotification, this, [this](const MWNotification &) { updateStatusItem(); });
}

void APAppDelegate::applyDockIconMode(QWidget *window, bool showInTaskbar)
{
    const bool isTool = window->windowType() == Qt::Tool;
    if (isTool == !showInTaskbar)
        return;
    // A dialog stays a dialog when it comes back to the taskbar.
    static const char *const kindInTaskbar = "_ampora_kindInTaskbar";
    const bool wasVisible = window->isVisible();
    Qt::WindowType kind = Qt::Tool;
    if (showInTaskbar) {
        const QVariant saved = window->property(kindInTaskbar);
        kind = saved.isValid() ? Qt::WindowType(saved.toInt()) : Qt::Window;
    } else {
        window->setProperty(kindInTaskbar, int(window->windowType()));
    }
    window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | kind);
    if (wasVisible)
        window->show();
}

void APAppDelegate::showHideDockIcon()
{
    const bool showInTaskbar = MWPreferences::sharedPreferences()->showDockIcon();
    QWidget *active = QApplication::activeWindow();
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
        if (isTaskbarCandidate(widget) && widget != m_statusItem.get() && !widget->isVisible())
            applyDockIconMode(widget, MWPreferences::sharedPreferences()->showDockIcon());
    }
    return QObject::eventFilter(watched, event);
}

void APAppDelegate::openPreferences()
{
    openPreferences(true);
}

APPreferencesWindowCommands *APAppDelegate::preferencesWindowCommands()
{
    if (!m_preferencesWindowCommands)
        m_preferencesWindowCommands = std::make_unique<APPreferencesWindowCommands>(
            MWPreferences::sharedPreferences(), PLAppearance::sharedInstance());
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

void APAppDelegate::reopen()
{
    // LEAD: show the main window here once its controller exists (a second start asked for it).
}
