#pragma once

#include <QList>

// Picks round numbers between `min` and `max` for at most about `maxTicks`
// labels: steps of 1, 2 or 5 times a power of ten.
class MWChartNiceLabeler
{
public:
    static MWChartNiceLabeler labelerWithMin(int min, int max, int maxTicks);

    int min() const { return m_min; }
    int max() const { return m_max; }
    int maxTicks() const { return m_maxTicks; }

    // The whole numbers that get a label, ascending. A range too small for
    // a whole-number step (fewer than three units) gets {min}.
    QList<int> niceLabels() const;

    // x itself rounded to 1, 2, 5 or 10 times its power of ten: to the
    // nearest when `shouldRound`, else up.
    static double niceNumberWithValue(double x, bool shouldRound);

private:
    int m_min = 0;
    int m_max = 0;
    int m_maxTicks = 0;
};
