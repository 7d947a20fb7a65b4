#pragma once

#include <QObject>
#include <memory>

class APBattery;
class MWTimer;

// The one-second beat of the live values. Each tick reads the battery's
// current once and hands it to everyone who shows it (the details table and
// the live graph), so the battery is asked once a second, not once per
// view. Keeps ticking while the window is hidden: the graph keeps its
// five minutes.
class APPowerUsageSampler : public QObject
{
    Q_OBJECT

public:
    static constexpr double interval = 1.0; // seconds

    explicit APPowerUsageSampler(APBattery *battery, QObject *parent = nullptr);
    ~APPowerUsageSampler() override;

    APBattery *battery() const { return m_battery; }

    // Starts the ticks; a running sampler carries on as it is.
    void start();
    void stop();
    bool isRunning() const;

    // One tick now: reads the current and tells the listeners.
    void tick();
    // The battery's current (mA) as the last tick read it; before the
    // first tick, a reading of its own.
    double amperage();
    int ticks() const { return m_ticks; }

Q_SIGNALS:
    void didSample();

private:
    APBattery *m_battery;
    std::shared_ptr<MWTimer> m_timer;
    double m_amperage = 0;
    bool m_hasReading = false;
    int m_ticks = 0;
};
