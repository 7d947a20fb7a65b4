#pragma once

#include <QObject>
#include <functional>
#include <memory>

class MWCConfig;
class MWCHappinessManager;
class MWCWelcomeWindowController;
class MWNotificationCenter;

// A small stand-in for the shared application framework: the first-run
// welcome window, rating, and the launch configuration. It tells the app
// about its welcome window through MWCWelcomeNotifications on the given
// notification centre.
class MWCore : public QObject
{
    Q_OBJECT

public:
    // Whether the welcome window has been shown before; kept by the app
    // in its settings.
    struct WelcomeRecord
    {
        std::function<bool()> wasShown;
        std::function<void()> markShown;
    };

    MWCore(MWNotificationCenter *center, WelcomeRecord record, QObject *parent = nullptr);
    ~MWCore() override;

    // The one the app delegate owns and publishes while the app runs; none
    // otherwise.
    static MWCore *sharedInstance();

    // Keeps the configuration. On the very first launch the welcome window
    // opens here, so the main window is left alone until it closes.
    void applicationDidLaunchWithConfig(std::unique_ptr<MWCConfig> config);
    MWCConfig *config() const { return m_config.get(); }
    MWCHappinessManager *happinessManager() const { return m_happiness.get(); }

    // False only while the welcome window is open.
    bool canShowMainWindow() const;
    // Shows the welcome window (again, when asked for).
    void showWindow();
    // Brings forward whichever of its windows should be visible now; a
    // window the user closed stays closed.
    void showAnyVisibleWindows();
    // Whether rating leads anywhere (a project page is configured).
    bool canRateApp() const;
    // Opens the project's page in the browser; false when there is none.
    bool rateApp();

    MWCWelcomeWindowController *welcomeWindowController() const { return m_welcome.get(); }

Q_SIGNALS:
    void canShowMainWindowChanged(bool canShow);

private:
    void welcomeWindowDidClose();

    MWNotificationCenter *m_center;
    WelcomeRecord m_record;
    std::unique_ptr<MWCConfig> m_config;
    std::unique_ptr<MWCHappinessManager> m_happiness;
    std::unique_ptr<MWCWelcomeWindowController> m_welcome;
    bool m_welcomeOpen = false;
};
