#pragma once

#include <QString>
#include <array>

// The live graph's last five minutes: one current sample (mA) a second,
// oldest first. A new ring is full of -1 placeholders, which lie below any
// scale, so the graph starts empty and fills from the right.
class APPowerUsageSamples
{
public:
    static constexpr int count = 300;
    static constexpr double placeholder = -1.0;

    APPowerUsageSamples();

    // Drops the oldest sample and appends this one.
    void append(double sample);
    // Appends `seconds` samples (at most `count`) that end at this one: a
    // reading taken `seconds` after the newest sample stands for the whole
    // stretch in between. The stretch runs in a straight line from the
    // newest sample, or holds the reading when there is none yet.
    void appendStretch(double sample, int seconds);
    // Sample i of `count`, oldest first.
    double at(int index) const;
    // How many real samples were taken, at most `count`.
    int taken() const { return m_taken; }

    // The top of the scale: the largest sample, compared in single
    // precision, with 10 % head room.
    double top() const;
    // What the scale's top says: `top` cut to a whole number.
    QString topText() const;
    // The length of the y range the graph draws: `top`, but never below 1,
    // so that a run of zero samples still divides by something.
    double scaleLength() const;

private:
    std::array<double, count> m_ring;
    int m_head = 0; // the oldest sample
    int m_taken = 0;
};
