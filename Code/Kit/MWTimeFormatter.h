/*
 * Formats durations as short English texts. Each stringFromTimeInterval call reads two settings:
 * whether seconds are shown (off by default) and the most fields to show (five by default).
 */
#pragma once

#include <QString>

// Durations as short English texts: "1d 1h 1m", "1year 2d", "0s".
class MWTimeFormatter
{
public:
    MWTimeFormatter() = default;

    QString stringFromTimeInterval(double seconds) const;
    static QString timeStringWithValue(double value, const QString &suffix);

    bool showsSeconds() const { return m_showsSeconds; }
    void setShowsSeconds(bool showsSeconds) { m_showsSeconds = showsSeconds; }
    long maxFields() const { return m_maxFields; }
    void setMaxFields(long maxFields) { m_maxFields = maxFields; }

private:
    bool m_showsSeconds = false;
    long m_maxFields = 5;
};
