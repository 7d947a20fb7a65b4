/*
 * Snaps a value to the nearest of twelve fixed steps; NaN gives the first step.
 */
#include "MWBatteryRounding.h"

#include <algorithm>
#include <array>
#include <cmath>

double mw_nearestBatteryValue(double x)
{
    static constexpr std::array<double, 12> steps {1, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99};
    if (std::isnan(x))
        return steps.front();
    // lower_bound finds the first step ≥ x, clamped to 99 past the end. It steps down only when
    // the lower neighbour is strictly closer: 15 stays 20, 12 becomes 10.
    auto position = std::lower_bound(steps.begin(), steps.end(), x);
    std::size_t i = std::min<std::size_t>(std::size_t(position - steps.begin()), steps.size() - 1);
    if (i > 0 && std::fabs(x - steps[i]) > std::fabs(x - steps[i - 1]))
        --i;
    return steps[i];
}
