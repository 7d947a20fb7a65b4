#pragma once

#include "MWViewController.h"
#include "ui_DMGeneralPreferencesViewController.h"

#include <QPointer>

class APBattery;
class APChargeLimitKeeper;
class MWPreferences;
class PLLoginItems;

// The "General" pane: the app's general settings as switches and one pop-up.
// Every change goes straight into the settings; two switches are kept
// consistent (keep-above needs the window to stay open), and the pane's own
// window floats while keep-above is on.
class DMGeneralPreferencesViewController : public MWViewController
{
    Q_OBJECT

public:
    using Layout = Ui::DMGeneralPreferencesViewController;
    Layout ui;

    // How long the taskbar switch stays locked after a change: switching the
    // window kind faster than the window manager follows loses windows.
    static constexpr int kDockSwitchLockMilliseconds = 800;

    explicit DMGeneralPreferencesViewController(MWPreferences *preferences, QObject *parent = nullptr);
    ~DMGeneralPreferencesViewController() override;

    void mw_viewDidLoad() override;
    void mw_viewWillAppear() override;

    void updateUI();
    void updateAnchoredSwitches();
    void updateRedUI();
    void setWindowLevel();

    // The level rule: the pane's window floats while keep-above is on.
    static void applyWindowLevel(QWidget *window, bool floating);

    // Where start at login is registered; the system's own unless a test
    // puts another in place.
    void setLoginItems(PLLoginItems *loginItems) { m_loginItems = loginItems; }
    // What sets the charge limit and the battery it reads; the app's own
    // unless a test puts others in place.
    void setChargeLimitKeeper(APChargeLimitKeeper *keeper, APBattery *battery);

    // The "Battery care" section: the limit the firmware holds (or the one
    // chosen, while it cannot be read), enabled where the battery has one.
    void updateBatteryCareUI();

private:
    void startAtLoginDidChange(bool on);
    void hideWindowDidChange(bool on);
    void keepVisibleDidChange(bool on);
    void keepAboveDidChange(bool on);
    void showDockDidChange(bool on);
    void showTimeRemainingDidChange(bool on);
    void redIconDidChange(bool on);
    void menuBarDropdownDidChange(int index);
    void chargeLimitDropdownDidChange(int index);
    void chargeLimitAtLoginDidChange(bool on);
    void chargeLimitDidFinish(bool succeeded, const QString &message);
    APChargeLimitKeeper *keeper() const;
    APBattery *battery() const;

    QPointer<MWPreferences> m_preferences;
    PLLoginItems *m_loginItems = nullptr;
    QPointer<APChargeLimitKeeper> m_keeper;
    QPointer<APBattery> m_battery;
    bool m_keeperGiven = false;
    QString m_chargeLimitProblem;
};
