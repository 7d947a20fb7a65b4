#pragma once

#include <QObject>
#include <memory>

class APBattery;
class MWTimer;

// The one-second beat of the live values. Each tick reads the battery's
// current once and hands it to everyone who shows it (the details table and
// the live graph), so the battery is asked once a second, not once per
// view. Rests while the window is hidden: no one-second wakeups for
// nobody.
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
    // Ticking now: started and not resting.
    bool isRunning() const;
    // A started sampler rests (no ticks, no wakeups) while nothing it feeds
    // is seen: the window hidden. It ticks again as soon as that ends.
    void setResting(bool resting);
    bool isResting() const { return m_resting; }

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
    void updateTimer();

    std::shared_ptr<MWTimer> m_timer;
    bool m_started = false;
    bool m_resting = false;
    double m_amperage = 0;
    bool m_hasReading = false;
    int m_ticks = 0;
};
