#include "APChargeLimitKeeper.h"

#include "APBattery.h"
#include "APBatteryCare.h"
#include "MWPreferences.h"
#include "MWUserNotification.h"
#include "MWUserNotificationCenter.h"
#include "PLChargeLimit.h"
#include "PLLogCategories.h"
#include "PLSharedInstance.h"

APChargeLimitKeeper *APChargeLimitKeeper::sharedInstance()
{
    return PLSharedInstance<APChargeLimitKeeper>::current();
}

APChargeLimitKeeper::APChargeLimitKeeper(APBattery *battery, MWPreferences *preferences,
    MWUserNotificationCenter *deliveryCenter, PLChargeLimit *chargeLimit, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
    , m_preferences(preferences)
    , m_deliveryCenter(deliveryCenter)
    , m_chargeLimit(chargeLimit)
{
    connect(m_chargeLimit, &PLChargeLimit::finished, this,
        [this](const PLChargeLimit::Outcome &outcome) { didFinish(outcome.succeeded(), outcome.message); });
}

APChargeLimitKeeper::~APChargeLimitKeeper() = default;

bool APChargeLimitKeeper::isSupported() const
{
    return m_battery && m_battery->chargeLimit() && !m_battery->chargeLimitBatteries().isEmpty();
}

bool APChargeLimitKeeper::isApplying() const
{
    return m_chargeLimit->isBusy();
}

void APChargeLimitKeeper::applyAtStart()
{
    if (!m_preferences->chargeLimitAppliedAtLogin())
        return;
    const std::optional<int> chosen = m_preferences->chargeLimit();
    if (!chosen || !isSupported())
        return;
    // Asking for what is already there would only raise a password dialog
    // for nothing on computers that want one.
    if (m_battery->chargeLimit() == chosen)
        return;
    qCInfo(lcBattery).noquote()
        << QStringLiteral("Applying the charge limit of %1% chosen in the settings").arg(*chosen);
    apply(*chosen);
}

void APChargeLimitKeeper::choose(int percent)
{
    m_preferences->setChargeLimit(percent);
    if (!isSupported()) {
        didFinish(false, QStringLiteral("This battery has no charge limit that can be set."));
        return;
    }
    // The firmware holds it already: no password dialog for nothing.
    if (!isApplying() && m_battery->chargeLimit() == percent)
        return;
    apply(percent);
}

void APChargeLimitKeeper::apply(int percent)
{
    // Off charges whenever the charge is below full: a start threshold left
    // behind would still hold it back.
    const std::optional<int> start = percent >= APBatteryCare::kNoLimit && m_battery->chargeLimitStart()
        ? std::optional(0)
        : std::nullopt;
    m_chargeLimit->apply(m_battery->chargeLimitBatteries(), percent, start);
}

void APChargeLimitKeeper::didFinish(bool succeeded, const QString &message)
{
    // The thresholds as the kernel now has them, in every window at once.
    m_battery->update();
    if (!succeeded) {
        MWUserNotification notification;
        notification.setIconName(QStringLiteral("battery-caution"));
        notification.setTitle(QStringLiteral("Ampora"));
        notification.setSubtitle(QStringLiteral("Battery care"));
        notification.setInformativeText(message);
        notification.setHasActionButton(false);
        m_deliveryCenter->deliverNotification(notification);
    }
    Q_EMIT finished(succeeded, message);
}

#include "moc_APChargeLimitKeeper.cpp"
