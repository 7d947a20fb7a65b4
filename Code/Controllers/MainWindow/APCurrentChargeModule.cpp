/*
 * Shows the battery's charge as a percentage, as mAh and as a bar coloured by level, with a marker
 * at the charge limit when the battery has one. update reads everything afresh from the context's
 * battery and does nothing until the view has loaded.
 */
#include "APCurrentChargeModule.h"

#include "APBattery.h"

#include <cmath>

APCurrentChargeModule::APCurrentChargeModule(const APModuleContext &context, QObject *parent)
    : APModule(parent)
    , m_context(context)
{ }

APCurrentChargeModule::~APCurrentChargeModule() = default;

APProgressView::FillColors APCurrentChargeModule::fillColors()
{
    // Colour stops at fractions of a full charge: red from 0, blue from 0.4 and green from 0.7.
    return {
        {0.0f, QColor::fromRgbF(0.99f, 0.32f, 0.32f)},
        {0.4f, QColor::fromRgbF(0.0f, 0.48f, 1.0f)},
        {0.7f, QColor::fromRgbF(0.3f, 0.85f, 0.39f)},
    };
}

QString APCurrentChargeModule::chargeText(quint64 currentCharge, quint64 maxCharge)
{
    return QStringLiteral("(%1 / %2 mAh)").arg(currentCharge).arg(maxCharge);
}

QString APCurrentChargeModule::levelText(double chargeLevel)
{
    // std::lround rounds halves away from zero, so 0.875 gives 87.5 and then "88%".
    return QStringLiteral("%1%").arg(std::lround(chargeLevel * 100));
}

void APCurrentChargeModule::mw_viewDidLoad()
{
    ui.progressView->setFillColors(fillColors());
    update();
}

void APCurrentChargeModule::update()
{
    if (!isViewLoaded() || !m_context.battery)
        return;
    const APBattery &battery = *m_context.battery;
    ui.chargeLabel->setText(chargeText(battery.currentCharge(), battery.maxCharge()));
    // An unknown charge shows no figure and no bar, never a red 0 %.
    const bool known = battery.hasChargeLevel();
    ui.levelLabel->setText(known ? levelText(battery.chargeLevel()) : QStringLiteral("---"));
    ui.progressView->setFillColors(known ? std::optional(fillColors()) : std::nullopt);
    ui.progressView->setDoubleValue(known ? battery.chargeLevel() : 0);
    // The limit is a percentage, so a limit of 80 puts the marker at 0.8 of the bar. Without a
    // limit the marker is cleared.
    ui.progressView->setMarker(
        battery.limitsCharge() ? std::optional(double(*battery.chargeLimit()) / 100.0) : std::nullopt);
}

#include "moc_APCurrentChargeModule.cpp"
