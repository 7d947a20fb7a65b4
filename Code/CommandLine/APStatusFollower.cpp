/*
 * Drives follow mode. Each change signal from the battery builds a fresh waybar status from the
 * battery and the settings. A line is written only when that status differs in what a bar shows
 * from the last one written; start() writes the first line.
 */
#include "APStatusFollower.h"

#include "APBattery.h"
#include "PLOutputPipe.h"

#include <QCoreApplication>

APStatusFollower::APStatusFollower(
    APBattery *battery, const MWPreferences *preferences, PLOutputPipe *output, QObject *parent)
    : QObject(parent)
    , m_battery(battery)
    , m_preferences(preferences)
    , m_output(output)
{
    connect(m_battery, &APBattery::valuesDidChange, this, &APStatusFollower::batteryChanged);
    // Nobody reads any more: nothing left to do, and nothing went wrong.
    connect(m_output, &PLOutputPipe::readerGone, this, [] { QCoreApplication::exit(0); });
}

void APStatusFollower::start()
{
    batteryChanged();
}

void APStatusFollower::batteryChanged()
{
    const APWaybarStatus status = APWaybarStatus::current(*m_battery, *m_preferences);
    // m_shown is empty before the first call, so start() always writes a line. A change in tooltip
    // or percentage alone writes nothing, because only text and class are compared.
    if (m_shown && m_shown->showsSameAs(status))
        return;
    m_shown = status;
    m_output->write(status.line());
}
