/*
 * Serves the Preferences and About commands. The preferences window controller is created on the
 * first call through makePreferencesControllerIfNeeded and owned until this object is destroyed.
 * Each command switches the pane first and then calls showWindow.
 */
#include "APPreferencesWindowCommands.h"

#include "MWPreferences.h"
#include "MWPreferencesWindowController.h"
#include "PLAppearance.h"

APPreferencesWindowCommands::APPreferencesWindowCommands(
    MWPreferences *preferences, PLAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_appearance(appearance)
{ }

APPreferencesWindowCommands::~APPreferencesWindowCommands() = default;

MWPreferencesWindowController *APPreferencesWindowCommands::makePreferencesControllerIfNeeded()
{
    if (!m_preferencesWindowController) {
        m_preferencesWindowController = MWWindowController::controller<MWPreferencesWindowController>(
            m_preferences.data(), m_appearance.data());
        // window() is called before the signal is emitted, so listeners that watch the window can
        // reach it at once.
        m_preferencesWindowController->window();
        Q_EMIT preferencesWindowControllerCreated(m_preferencesWindowController.get());
    }
    return m_preferencesWindowController.get();
}

void APPreferencesWindowCommands::openPreferences(bool showGeneral)
{
    MWPreferencesWindowController *controller = makePreferencesControllerIfNeeded();
    if (showGeneral)
        controller->openGeneral();
    controller->showWindow();
}

void APPreferencesWindowCommands::openAbout()
{
    MWPreferencesWindowController *controller = makePreferencesControllerIfNeeded();
    if (controller->isWindowVisible()) {
        // Already on screen: the pane switches in place, animated.
        controller->openAbout(true);
    } else {
        // Switched while hidden, so that it opens at the About pane's size.
        controller->window()->hide();
        controller->openAbout(false);
    }
    controller->showWindow();
}

#include "moc_APPreferencesWindowCommands.cpp"
