#pragma once

#include <QObject>
#include <QString>

class APBattery;
class MWPreferences;
class MWUserNotificationCenter;
class PLChargeLimit;

// Carries the user's charge limit to the firmware: when it is chosen in the
// settings, and again at every start when "Apply at every login" is on
// (many firmwares forget the limit at boot). Every refusal or failure
// reaches the user as a notification and through finished(), never only
// the log. Main thread only.
class APChargeLimitKeeper : public QObject
{
    Q_OBJECT
public:
    // The app's keeper, published by the app delegate that owns it; null
    // outside the running app.
    static APChargeLimitKeeper *sharedInstance();

    // None of them owned; all required.
    APChargeLimitKeeper(APBattery *battery, MWPreferences *preferences,
        MWUserNotificationCenter *deliveryCenter, PLChargeLimit *chargeLimit, QObject *parent = nullptr);
    ~APChargeLimitKeeper() override;

    // Whether the battery has a limit that can be set.
    bool isSupported() const;
    // At start: the chosen limit again, when that is asked for and differs
    // from what the firmware holds.
    void applyAtStart();
    // The user's choice (percent, 100 for off): stored, then set.
    void choose(int percent);
    bool isApplying() const;

Q_SIGNALS:
    // A request ended; `message` is empty on success.
    void finished(bool succeeded, const QString &message);

private:
    void apply(int percent);
    void didFinish(bool succeeded, const QString &message);

    APBattery *m_battery;
    MWPreferences *m_preferences;
    MWUserNotificationCenter *m_deliveryCenter;
    PLChargeLimit *m_chargeLimit;
};
