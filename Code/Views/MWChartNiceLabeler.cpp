#include "MWChartNiceLabeler.h"

#include <cmath>

MWChartNiceLabeler MWChartNiceLabeler::labelerWithMin(int min, int max, int maxTicks)
{
    MWChartNiceLabeler labeler;
    labeler.m_min = min;
    labeler.m_max = max;
    labeler.m_maxTicks = maxTicks;
    return labeler;
}

double MWChartNiceLabeler::niceNumberWithValue(double x, bool shouldRound)
{
    if (!(x > 0) || !std::isfinite(x))
        return 0;
    // The exponent is found in single precision: just below a power of ten
    // it comes out one higher than in double, and the axis labels follow it.
    const float exponent = std::floor(std::log10(float(x)));
    const double power = std::pow(10.0, double(exponent));
    const double fraction = x / power;
    double nice;
    if (shouldRound)
        nice = fraction < 1.5 ? 1 : fraction < 3 ? 2 : fraction < 7 ? 5 : 10;
    else
        nice = fraction < 1.5 ? 1 : fraction <= 2 ? 2 : fraction <= 5 ? 5 : 10;
    return nice * power;
}

QList<int> MWChartNiceLabeler::niceLabels() const
{
    const double range = niceNumberWithValue(double(m_max), false);
    const double step = m_maxTicks > 1 ? niceNumberWithValue(range / double(m_maxTicks - 1), true) : 0;
    // Below three units the step rounds to a fraction, which whole numbers
    // cannot use; the first label alone is still useful.
    const auto wholeStep = static_cast<long long>(step);
    if (wholeStep < 1)
        return {m_min};
    const double lo = std::floor(double(m_min)) / step * step;
    const double hi = std::ceil(double(m_max)) / step * step;
    QList<int> labels;
    for (auto k = static_cast<long long>(lo); double(k) < hi + 0.5 * step; ++k)
        if (k % wholeStep == 0)
            labels << int(k);
    return labels;
}
