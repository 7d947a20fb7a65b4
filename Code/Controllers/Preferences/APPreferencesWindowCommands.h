#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class MWPreferences;
class MWPreferencesWindowController;
class PLAppearance;

// The Preferences and About commands of the app: the preferences window is
// made on first need and kept for the rest of the run.
class APPreferencesWindowCommands : public QObject
{
    Q_OBJECT

public:
    APPreferencesWindowCommands(
        MWPreferences *preferences, PLAppearance *appearance, QObject *parent = nullptr);
    ~APPreferencesWindowCommands() override;

    MWPreferencesWindowController *preferencesWindowController() const
    {
        return m_preferencesWindowController.get();
    }
    MWPreferencesWindowController *makePreferencesControllerIfNeeded();

    // Shows the window in front, at the General pane unless told otherwise.
    void openPreferences(bool showGeneral = true);
    // Shows the About pane; a hidden window opens straight at its size.
    void openAbout();

Q_SIGNALS:
    // Once, when the window controller has been made (the main window
    // watches the preferences window from then on).
    void preferencesWindowControllerCreated(MWPreferencesWindowController *controller);

private:
    QPointer<MWPreferences> m_preferences;
    QPointer<PLAppearance> m_appearance;
    std::unique_ptr<MWPreferencesWindowController> m_preferencesWindowController;
};
