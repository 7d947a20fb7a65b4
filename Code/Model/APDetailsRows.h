#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class APBattery;
struct APSystemBattery;

// The battery details table: seven label/value rows built from the battery
// model and the current reading of this second, then, on a computer with
// more than one battery, three rows for each battery on its own. Dates and
// numbers follow the current locale, read afresh on every call.
class APDetailsRows
{
public:
    static constexpr int rowCount = 7;
    static constexpr int rowsPerBattery = 3;
    using Row = std::pair<QString, QString>; // label, value

    static QList<Row> rows(const APBattery &battery, double realtimeAmperage);
    // The labels with "---" for every value: the table before the first reading.
    static QList<Row> placeholderRows();
    // The same for a computer with these batteries ("BAT0", "BAT1").
    static QList<Row> placeholderRows(const QStringList &batteryNames);
    // The rows of each battery on its own: charge and state, health and
    // cycles, power and voltage. None for a single battery, whose figures
    // are those of the table above.
    static QList<Row> batteryRows(const QList<APSystemBattery> &batteries);

    // The live current as the table shows it: on battery a positive reading
    // is drawn current, so it becomes negative unless the battery says it is
    // charging. A null string on external power (the row shows "---").
    static QString amperageText(const APBattery &battery, double realtimeAmperage);
    static QString temperatureText(const APBattery &battery);

    // The medium date style of the current locale, in the local time zone.
    static QString dateText(const QDateTime &date);
    // At least one integer digit and at most one fraction digit, rounding
    // half to even, in the current locale.
    static QString numberText(double value);
};
