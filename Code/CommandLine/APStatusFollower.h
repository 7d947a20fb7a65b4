#pragma once

#include "APWaybarStatus.h"

#include <QObject>
#include <memory>

class APBattery;
class MWPreferences;
class PLOutputPipe;

// `ampora --status --waybar --follow`: one line at the start, then a line
// whenever the text or the class a bar shows changes. Runs until SIGTERM,
// SIGINT or SIGHUP, or until the reader closes the pipe; each ends it with
// status 0.
class APStatusFollower : public QObject
{
    Q_OBJECT
public:
    APStatusFollower(APBattery *battery, const MWPreferences *preferences, PLOutputPipe *output,
        QObject *parent = nullptr);

    // Prints the first line and follows the battery from then on.
    void start();

private:
    void batteryChanged();

    APBattery *m_battery;
    const MWPreferences *m_preferences;
    PLOutputPipe *m_output;
    std::optional<APWaybarStatus> m_shown;
};
