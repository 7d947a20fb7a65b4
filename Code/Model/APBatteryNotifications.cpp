#include "APBatteryNotifications.h"

#include "APBattery.h"
#include "APBatteryTickSchedule.h"
#include "MWBatteryRounding.h"
#include "MWPreferences.h"
#include "MWUserNotification.h"
#include "MWUserNotificationCenter.h"
#include "PLLogCategories.h"
#include "PLSharedInstance.h"
#include "PLSleepWake.h"
#include "PLSound.h"

#include <algorithm>
#include <cmath>

namespace {
const QString kBatterySection = QStringLiteral("Battery");
const QString kChargingSection = QStringLiteral("Charging");
// Where a delivered notification carries its kind, for taking it back.
const QString kKindKey = QStringLiteral("kind");

bool isOn(const QVariantMap &section, const QString &entry)
{
    return section.value(entry).toDouble() != 0;
}

double amount(const QVariantMap &section, const QString &entry)
{
    return section.value(entry).toDouble();
}

// The charge in percent. A whole percentage stored as a fraction does not
// always come back whole (0.57 × 100 is 56.99999999999999), which would
// report 57 % as 56 %; round away that noise, keep real fractions.
double percentFromChargeLevel(double chargeLevel)
{
    return std::round(chargeLevel * 100.0 * 1e9) / 1e9;
}
} // namespace

APBatteryNotifications *APBatteryNotifications::sharedNotificationCenter()
{
    return PLSharedInstance<APBatteryNotifications>::current();
}

APBatteryNotifications::APBatteryNotifications(APBattery *battery, MWPreferences *preferences,
    MWUserNotificationCenter *deliveryCenter, PLSleepWake *sleepWake, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
    , m_preferences(preferences)
    , m_deliveryCenter(deliveryCenter)
{
    connect(m_preferences, &MWPreferences::notificationsChanged, this, [this] {
        // New settings: start the ladder and the repetition memory afresh.
        resetAlertState();
        m_lastNotification = APNotificationKindNone;
    });
    // A charger plugged in takes the warnings back at once, not at the next
    // check.
    if (m_battery)
        connect(
            m_battery, &APBattery::valuesDidChange, this, &APBatteryNotifications::batteryValuesDidChange);
    if (sleepWake) {
        connect(sleepWake, &PLSleepWake::willSleep, this, &APBatteryNotifications::computerWillSleep);
        connect(sleepWake, &PLSleepWake::didWake, this, &APBatteryNotifications::computerDidWake);
    }
}

APBatteryNotifications::~APBatteryNotifications()
{
    cancel();
}

const std::vector<qint64> &APBatteryNotifications::alertLadder()
{
    static const std::vector<qint64> ladder {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    return ladder;
}

void APBatteryNotifications::start()
{
    cancel();
    m_updateTimer = std::make_unique<APBatteryTickSchedule>(m_battery, kCheckInterval, [this] { check(); });
    check();
}

void APBatteryNotifications::cancel()
{
    m_lastNotification = APNotificationKindNone;
    m_sawCharging = false;
    resetAlertState();
    m_updateTimer.reset();
}

void APBatteryNotifications::resetAlertState()
{
    m_lastBatteryAlert = kNoBatteryAlert;
    m_nextAlert = kNoAlert;
    m_firedStep = kNoAlert;
}

void APBatteryNotifications::batteryValuesDidChange()
{
    if (m_updateTimer && m_battery->hasBatteryInstalled()
        && (m_battery->isCharging() || m_battery->isConnectedToPowerSource()))
        withdrawWarnings();
}

void APBatteryNotifications::withdrawWarnings()
{
    m_deliveryCenter->removeDeliveredNotifications([](const MWUserNotification &notification) {
        const QVariant kind = notification.userInfo().value(kKindKey);
        return kind.isValid()
            && (kind.toLongLong() == APNotificationKindBatteryLevel
                || kind.toLongLong() == APNotificationKindLowBattery);
    });
}

void APBatteryNotifications::computerWillSleep()
{
    cancel();
}

void APBatteryNotifications::computerDidWake()
{
    start();
}

void APBatteryNotifications::check()
{
    APBattery *model = m_battery;
    // Without a charge figure every rule would read 0 %: no false alarm.
    if (!model->hasBatteryInstalled() || !model->hasChargeLevel())
        return;
    const bool charging = model->isCharging();
    const bool connected = model->isConnectedToPowerSource();
    // The kernel reports a charge that has finished as "Full" rather than as
    // charging at 100 %, often before the percentage reaches 100. A charge
    // seen to run up to that point is still news; a battery that was already
    // full when we started watching is not.
    // Under a charge limit the firmware stops at the limit and says "Not
    // charging": that is this battery's full.
    const bool chargeJustFinished = !charging && connected && m_sawCharging
        && (model->isFullyCharged()
            || reachedChargeLimit(percentFromChargeLevel(model->chargeLevel()), false));
    if (charging)
        m_sawCharging = true;
    else if (!connected)
        m_sawCharging = false;
    if (charging || connected) {
        // A discharge that follows starts the ladder afresh, and the
        // warnings, taken back now, are given again when it needs them.
        resetAlertState();
        if (m_lastNotification == APNotificationKindBatteryLevel
            || m_lastNotification == APNotificationKindLowBattery)
            m_lastNotification = APNotificationKindNone;
        withdrawWarnings();
    } else if (m_lastNotification == APNotificationKindFullyCharged
        || m_lastNotification == APNotificationKindChargingLevel) {
        // Unplugged: the next charge is news again.
        m_lastNotification = APNotificationKindNone;
    }
    if (charging || chargeJustFinished) {
        checkChargingNotifications();
    } else if (!connected) {
        checkOnBatteryNotifications();
    }
    // On the adapter without charging (full, or held back): nothing to say.
}

void APBatteryNotifications::checkOnBatteryNotifications()
{
    if (!checkLowBattery())
        checkBatteryLevel();
}

bool APBatteryNotifications::checkLowBattery()
{
    if (!isOn(notificationPreferencesForType(kBatterySection), QStringLiteral("low-battery-enabled")))
        return false;
    const double level = percentFromChargeLevel(m_battery->chargeLevel());
    if (level > 5) {
        // Back above the line: the next fall below it is warned of again.
        if (m_lastNotification == APNotificationKindLowBattery)
            m_lastNotification = APNotificationKindNone;
        return false;
    }
    checkNotificationNeededForNotification(APNotificationKindLowBattery, [this] {
        qCDebug(lcNotifications).noquote() << QStringLiteral("Showing low battery notification");
        showNotificationWithTitle(QString(),
            QStringLiteral("Your computer will sleep soon unless plugged into a power outlet."),
            QStringLiteral("battery-caution"), /*critical=*/true);
    });
    // While the warning is on, the level alerts stay quiet below 5 %.
    return true;
}

void APBatteryNotifications::checkBatteryLevel()
{
    const QVariantMap section = notificationPreferencesForType(kBatterySection);
    const qint64 current = qint64(std::trunc(percentFromChargeLevel(m_battery->chargeLevel())));
    const qint64 chosenStep = qint64(mw_nearestBatteryValue(amount(section, QStringLiteral("level-amount"))));
    rearmStepsBelow(current, chosenStep);
    if (!isOn(section, QStringLiteral("level-enabled")))
        return;
    const qint64 threshold = m_nextAlert == kNoAlert ? chosenStep : m_nextAlert;
    // At or below the step, however far past it the charge went since the
    // last check; once per crossing.
    if (current > threshold || threshold == m_firedStep)
        return;
    m_lastBatteryAlert = double(current);
    m_firedStep = threshold;
    qint64 next = kNoAlert;
    if (isOn(section, QStringLiteral("reminder-enabled"))) {
        // The reminders keep the ladder's spacing: the next is the step
        // below the charge.
        const std::vector<qint64> &ladder = alertLadder();
        const auto above = std::lower_bound(ladder.begin(), ladder.end(), current);
        if (above != ladder.begin()) {
            next = *(above - 1);
            m_nextAlert = next;
        }
    }
    checkNotificationNeededForNotification(APNotificationKindBatteryLevel, [this, current, next] {
        qCDebug(lcNotifications).noquote()
            << QStringLiteral("Showing on battery notification current: %1, next: %2").arg(current).arg(next);
        const QString subtitle = QStringLiteral("Your battery has reached %1%").arg(current);
        QString informativeText;
        if (next != kNoAlert) {
            informativeText = QStringLiteral("Next reminder at %1%").arg(next);
            // The reminder is another notification of the same kind.
            m_lastNotification = APNotificationKindNone;
        }
        showNotificationWithTitle(subtitle, informativeText, QStringLiteral("battery-low"));
    });
}

void APBatteryNotifications::rearmStepsBelow(qint64 current, qint64 chosenStep)
{
    if (m_firedStep == kNoAlert || current <= m_firedStep)
        return;
    m_firedStep = kNoAlert;
    if (m_lastNotification == APNotificationKindBatteryLevel)
        m_lastNotification = APNotificationKindNone;
    if (current > chosenStep) {
        m_nextAlert = kNoAlert;
        return;
    }
    // Still below the chosen level, whose alert stands: the reminders below
    // the charge come again.
    const std::vector<qint64> &ladder = alertLadder();
    const auto above = std::lower_bound(ladder.begin(), ladder.end(), current);
    m_nextAlert = above != ladder.begin() ? *(above - 1) : kNoAlert;
}

void APBatteryNotifications::checkChargingNotifications()
{
    const QVariantMap section = notificationPreferencesForType(kChargingSection);
    APBattery *model = m_battery;
    const double level = percentFromChargeLevel(model->chargeLevel());
    if (isOn(section, QStringLiteral("fully-charged-enabled"))
        && (level >= 100 || model->isFullyCharged() || reachedChargeLimit(level, model->isCharging()))) {
        showFullyChargedNotificationIfNeeded();
        return;
    }
    // The chosen amount is compared in single precision, as stored settings
    // have always been read: an amount of 80.0000001 still fires at 80 %.
    if (isOn(section, QStringLiteral("level-enabled"))
        && level >= double(float(amount(section, QStringLiteral("level-amount")))))
        showChargingLevelNotificationWithLevelIfNeeded(level);
}

void APBatteryNotifications::showFullyChargedNotificationIfNeeded()
{
    checkNotificationNeededForNotification(APNotificationKindFullyCharged, [this] {
        qCDebug(lcNotifications).noquote() << QStringLiteral("Showing fully charged notification");
        showNotificationWithTitle(QStringLiteral("Your battery is now fully charged."),
            m_battery->limitsCharge()
                ? QStringLiteral("Charging stops at the %1% limit.").arg(*m_battery->chargeLimit())
                : QString(),
            QStringLiteral("battery-full-charged"));
    });
}

void APBatteryNotifications::showChargingLevelNotificationWithLevelIfNeeded(double level)
{
    checkNotificationNeededForNotification(APNotificationKindChargingLevel, [this, level] {
        qCDebug(lcNotifications).noquote() << QStringLiteral("Showing charging notification");
        showNotificationWithTitle(
            QStringLiteral("Your battery has reached %1%").arg(qint64(std::trunc(level))), QString(),
            QStringLiteral("battery-good-charging"));
    });
}

bool APBatteryNotifications::reachedChargeLimit(double level, bool charging) const
{
    if (!m_battery->limitsCharge())
        return false;
    // Firmware stops a point short of the limit now and then; once it has
    // stopped, that is as full as the battery gets.
    const double limit = double(*m_battery->chargeLimit());
    return level >= (charging ? limit : limit - kChargeLimitSlack);
}

QVariantMap APBatteryNotifications::notificationPreferencesForType(const QString &type) const
{
    return m_preferences->notifications().value(type).toMap();
}

void APBatteryNotifications::checkNotificationNeededForNotification(
    qint64 kind, const std::function<void()> &neededBlock)
{
    const qint64 previous = m_lastNotification;
    m_lastNotification = kind;
    if (kind != previous && neededBlock) {
        m_kindBeingShown = kind;
        neededBlock();
        m_kindBeingShown = APNotificationKindNone;
    }
}

void APBatteryNotifications::showNotificationWithTitle(
    const QString &subtitle, const QString &informativeText, const QString &iconName, bool critical)
{
    MWUserNotification notification;
    notification.setIconName(iconName);
    notification.setUrgency(
        critical ? MWUserNotification::Urgency::Critical : MWUserNotification::Urgency::Normal);
    notification.setTitle(QStringLiteral("Ampora"));
    notification.setSubtitle(subtitle);
    notification.setHasActionButton(false);
    if (m_kindBeingShown != APNotificationKindNone)
        notification.setUserInfo({{kKindKey, m_kindBeingShown}});
    if (!informativeText.isEmpty())
        notification.setInformativeText(informativeText);

    // The sound is played here, not by the delivery, so it plays once.
    const QString soundName = m_preferences->soundName();
    if (!soundName.isNull()) {
        if (const std::shared_ptr<PLSound> sound = PLSound::soundNamed(soundName))
            sound->play();
    }
    m_deliveryCenter->deliverNotification(notification);
}

#include "moc_APBatteryNotifications.cpp"
