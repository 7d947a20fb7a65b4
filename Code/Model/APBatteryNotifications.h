#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

class APBattery;
class APBatteryTickSchedule;
class MWPreferences;
class MWUserNotificationCenter;
class PLSleepWake;

// The kinds of battery notification, as remembered by the repetition filter.
enum APNotificationKind : qint64 {
    APNotificationKindNone = -1,
    APNotificationKindFullyCharged = 0,
    APNotificationKindChargingLevel = 1,
    APNotificationKindBatteryLevel = 2,
    APNotificationKindLowBattery = 3,
};

// Decides when the user hears about the battery: the low-battery warning and
// the battery-level notification (with reminders further down) while on
// battery, the charge-level and fully-charged notifications while charging.
// A level alert fires when the charge is at or below its step and has not
// fired since the charge was last above it, so a jump past the step (a fast
// drain, a resume, a start below it) still gets its alert, once. On external
// power the warnings still on screen are taken back.
// Checks the battery every 30 seconds while running (every other reading
// tick of the model, so no wakeup of its own), reads the
// "notifications" settings and hands what it decides to the delivery
// centre. Main thread only.
class APBatteryNotifications : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kNoAlert = std::numeric_limits<qint64>::max();
    // What the last alert level reads when reset: the largest qint64 as a
    // double.
    static constexpr double kNoBatteryAlert = double(std::numeric_limits<qint64>::max());
    static constexpr double kCheckInterval = 30;

    // The app's rules, published by the app delegate that owns them; null
    // outside the running app.
    static APBatteryNotifications *sharedNotificationCenter();

    // Rules over the given battery, reading the given settings and handing
    // notifications to `deliveryCenter` (none of them owned, all required).
    // Follows sleep and wake (when `sleepWake` is given) and the settings
    // from the start; checks nothing until start().
    APBatteryNotifications(APBattery *battery, MWPreferences *preferences,
        MWUserNotificationCenter *deliveryCenter, PLSleepWake *sleepWake, QObject *parent = nullptr);
    ~APBatteryNotifications() override;

    // Checks at once, then every 30 seconds.
    void start();
    // Stops checking and forgets what was shown.
    void cancel();

    void computerWillSleep();
    void computerDidWake();

    void check();
    void checkOnBatteryNotifications();
    bool checkLowBattery();
    void checkBatteryLevel();
    void checkChargingNotifications();
    void showFullyChargedNotificationIfNeeded();
    void showChargingLevelNotificationWithLevelIfNeeded(double level);
    // Takes back the low-battery and battery-level notifications still on
    // screen: on external power their reason has ended.
    void withdrawWarnings();
    // Whether the charge (percent) has reached the battery's charge limit,
    // when it has one below 100 %.
    bool reachedChargeLimit(double level, bool charging) const;
    static constexpr double kChargeLimitSlack = 1;

    // One section ("Battery", "Charging") of the notification settings;
    // empty when there is none.
    QVariantMap notificationPreferencesForType(const QString &type) const;
    // Runs the block unless `kind` is the kind let through last time; the
    // kind is remembered either way.
    void checkNotificationNeededForNotification(qint64 kind, const std::function<void()> &neededBlock);
    // Delivers a notification titled "Ampora" with the given subtitle and
    // informative text, after playing the chosen sound.
    // The desktop gets an icon of its theme for each kind, and the
    // low-battery warning as critical, so it stays until dismissed.
    void showNotificationWithTitle(const QString &subtitle, const QString &informativeText,
        const QString &iconName = QString(), bool critical = false);

    // The levels the battery-level alerts and reminders fire at.
    static const std::vector<qint64> &alertLadder();

    qint64 lastNotification() const { return m_lastNotification; }
    double lastBatteryAlert() const { return m_lastBatteryAlert; }
    qint64 nextAlert() const { return m_nextAlert; }
    // The poll; none while stopped.
    APBatteryTickSchedule *updateTimer() const { return m_updateTimer.get(); }

private:
    void resetAlertState();
    // The charge has risen above the step that fired last: the steps below
    // it may alert again.
    void rearmStepsBelow(qint64 current, qint64 chosenStep);
    void batteryValuesDidChange();

    APBattery *m_battery = nullptr;
    MWPreferences *m_preferences = nullptr;
    MWUserNotificationCenter *m_deliveryCenter = nullptr;
    std::unique_ptr<APBatteryTickSchedule> m_updateTimer;
    bool m_sawCharging = false;
    qint64 m_lastNotification = APNotificationKindNone;
    double m_lastBatteryAlert = kNoBatteryAlert;
    qint64 m_nextAlert = kNoAlert;
    // The step whose alert was given last in this discharge; kNoAlert when
    // none.
    qint64 m_firedStep = kNoAlert;
    // The kind whose notification is being built, to tag it for withdrawal.
    qint64 m_kindBeingShown = APNotificationKindNone;
};
