/*
 * Owns the launch configuration, the happiness manager and, once it is first needed, the welcome
 * window controller, and reports the welcome window's life to the app.
 * applicationDidLaunchWithConfig opens the window through showWindow unless the record says it was
 * shown before. showWindow builds the controller lazily, marks the record, and only on a change
 * from closed to open emits canShowMainWindowChanged(false) and posts didOpen. The controller's
 * closed signal leads to welcomeWindowDidClose, which undoes both; m_welcomeOpen is the state that
 * canShowMainWindow and showAnyVisibleWindows read.
 */
#include "MWCore.h"

#include "MWCConfig.h"
#include "MWCHappinessManager.h"
#include "MWCWelcomeNotifications.h"
#include "MWCWelcomeWindowController.h"
#include "MWNotificationCenter.h"
#include "PLSharedInstance.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>

MWCore::MWCore(MWNotificationCenter *center, WelcomeRecord record, QObject *parent)
    : QObject(parent)
    , m_center(center)
    , m_record(std::move(record))
    , m_config(std::make_unique<MWCConfig>())
    , m_happiness(std::make_unique<MWCHappinessManager>())
{ }

MWCore::~MWCore()
{
    // m_welcome is destroyed only after this body, so its signals to this core are cut first;
    // otherwise a signal sent while the member is torn down could reach a half-destroyed core.
    if (m_welcome)
        disconnect(m_welcome.get(), nullptr, this, nullptr);
}

MWCore *MWCore::sharedInstance()
{
    return PLSharedInstance<MWCore>::current();
}

void MWCore::applicationDidLaunchWithConfig(std::unique_ptr<MWCConfig> config)
{
    if (config)
        m_config = std::move(config);
    // A record without wasShown counts as never shown, so the window opens.
    const bool shownBefore = m_record.wasShown && m_record.wasShown();
    if (!shownBefore)
        showWindow();
}

bool MWCore::canShowMainWindow() const
{
    return !m_welcomeOpen;
}

void MWCore::showWindow()
{
    if (!m_welcome) {
        m_welcome = MWWindowController::controller<MWCWelcomeWindowController>(m_config.get());
        QWidget *window = m_welcome->window();
        connect(m_welcome.get(), &MWCWelcomeWindowController::runAtLoginToggled, this, [this](bool enabled) {
            m_center->postNotificationName(MWCWelcomeNotifications::didToggleRunAtLogin, this,
                {{MWCWelcomeNotifications::enabledKey, enabled}});
        });
        connect(m_welcome.get(), &MWCWelcomeWindowController::closed, this, &MWCore::welcomeWindowDidClose);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            window->adjustSize();
            window->move(screen->availableGeometry().center() - window->rect().center());
        }
    }
    QWidget *window = m_welcome->window();
    // Read before it is set, so showing an already open window raises it without a second didOpen.
    const bool wasOpen = m_welcomeOpen;
    m_welcomeOpen = true;
    if (m_record.markShown)
        m_record.markShown();
    window->show();
    window->raise();
    window->activateWindow();
    if (!wasOpen) {
        Q_EMIT canShowMainWindowChanged(false);
        m_center->postNotificationName(MWCWelcomeNotifications::didOpen, this);
    }
}

void MWCore::welcomeWindowDidClose()
{
    if (!m_welcomeOpen)
        return;
    m_welcomeOpen = false;
    Q_EMIT canShowMainWindowChanged(true);
    m_center->postNotificationName(MWCWelcomeNotifications::didClose, this);
}

void MWCore::showAnyVisibleWindows()
{
    if (!m_welcomeOpen || !m_welcome)
        return;
    QWidget *window = m_welcome->window();
    window->raise();
    window->activateWindow();
}

bool MWCore::canRateApp() const
{
    return m_config && m_config->ratingPage().isValid();
}

bool MWCore::rateApp()
{
    if (!canRateApp())
        return false;
    return QDesktopServices::openUrl(m_config->ratingPage());
}

#include "moc_MWCore.cpp"
