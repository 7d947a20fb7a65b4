/*
 * Checks the label and value rows that APDetailsRows builds from an APBattery, and its separate
 * formatters for amperage, numbers and dates. Each test builds a CannedBattery from
 * CannedBatteryValues with a few fields changed, then compares APDetailsRows::rows or one
 * formatter with expected strings. The fixture pins the ICU default locale to en_US and PLClock to
 * a fixed moment, so formatting and the battery's age are reproducible. TearDown restores both,
 * which lets tests switch the locale freely.
 */
#include "APDetailsRows.h"
#include "CannedPowerSources.h"
#include "PLClock.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <unicode/locid.h>

namespace {

// The tests read dates and numbers in a known locale, and the battery's age
// at a known moment.
class DetailsRows : public ::testing::Test
{
protected:
    // The previous ICU default is saved before it is overridden so TearDown can put it back. The
    // fixed moment is exactly two years after the canned manufacture date, which is why every case
    // expects "2.0 years".
    void SetUp() override
    {
        m_previous = icu::Locale::getDefault();
        setLocale("en_US");
        PLClock::setFixedNow(double(QDateTime(QDate(2024, 3, 14), QTime(12, 0)).toSecsSinceEpoch()));
    }
    void TearDown() override
    {
        // Clears the frozen moment, so later tests in the same process read the real clock.
        PLClock::setFixedNow(std::nullopt);
        setLocale(m_previous.getName());
    }
    // ASSERT_TRUE in a void helper only returns from the helper on failure; the calling test is
    // marked failed but keeps running.
    static void setLocale(const char *name)
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
        ASSERT_TRUE(U_SUCCESS(status));
    }

private:
    // The locale in effect before SetUp, restored by name in TearDown.
    icu::Locale m_previous;
};

using Rows = QList<APDetailsRows::Row>;
using Values = CannedBattery::Values;

// Expected rows are built from UTF-8 literals so labels and values containing "°" compare equal to
// the QString the code produces.
APDetailsRows::Row row(const char *label, const char *value)
{
    return {QString::fromUtf8(label), QString::fromUtf8(value)};
}

} // namespace

TEST_F(DetailsRows, ForEachStateOfTheBattery)
{
    Values discharging;
    Values charging;
    charging.charging = true;
    charging.external = true;
    charging.amperage = 2000;
    charging.instantAmperage = 2100;
    Values full;
    full.fullyCharged = true;
    full.external = true;
    Values bare; // most sysfs batteries: no temperature sensor, no date
    // Without these two keys, Age, Manufacture Date and Temperature all read "Unknown", while the
    // other rows are unaffected.
    bare.temperature.reset();
    bare.manufactureDate.reset();

    struct Case
    {
        const char *name;
        Values values;
        double realtime;
        Rows expected;
    };
    // Power comes from the averaged amperage, not the realtime one: 11400 mV × 1200 mA is 13.68 W,
    // shown as "13.7 Watts", and the charging case's 2000 mA gives 22.8 W. Whenever external power
    // is set, Amperage shows "---" whatever the realtime value. A temperature of 3046 gives 30.5°C
    // and 86.8°F.
    const Case cases[] = {
        {"discharging", discharging, 1500,
            {row("Cycles", "312"), row("Age", "2.0 years"), row("Manufacture Date", "Mar 14, 2022"),
                row("Temperature", "30.5°C / 86.8°F"), row("Power Usage", "13.7 Watts"),
                row("Voltage", "11.40 V"), row("Amperage (mA)", "-1500 mA")}},
        {"charging", charging, 2100,
            {row("Cycles", "312"), row("Age", "2.0 years"), row("Manufacture Date", "Mar 14, 2022"),
                row("Temperature", "30.5°C / 86.8°F"), row("Charging With", "22.8 Watts"),
                row("Voltage", "11.40 V"), row("Amperage (mA)", "---")}},
        {"fully charged", full, 0,
            {row("Cycles", "312"), row("Age", "2.0 years"), row("Manufacture Date", "Mar 14, 2022"),
                row("Temperature", "30.5°C / 86.8°F"), row("Charging With", "Fully Charged"),
                row("Voltage", "11.40 V"), row("Amperage (mA)", "---")}},
        {"no temperature, no date", bare, -1500,
            {row("Cycles", "312"), row("Age", "Unknown"), row("Manufacture Date", "Unknown"),
                row("Temperature", "Unknown"), row("Power Usage", "13.7 Watts"), row("Voltage", "11.40 V"),
                row("Amperage (mA)", "-1500 mA")}},
    };
    for (const Case &c : cases) {
        // A fresh CannedBattery per case keeps readings from carrying over; the case name labels
        // any failure.
        CannedBattery canned(c.values);
        EXPECT_EQ(APDetailsRows::rows(*canned.battery, c.realtime), c.expected) << c.name;
    }
}

TEST_F(DetailsRows, AmperageSign)
{
    // On battery a positive reading is current drawn, unless the battery
    // itself says it is charging; negative readings are shown as they are.
    struct Case
    {
        bool external;
        bool charging;
        double realtime;
        QString expected;
    };
    // A positive reading is negated only when on battery and not charging. Negative readings and
    // zero pass through unchanged. External power gives an empty QString here, while rows shows
    // "---" for that state in the first test.
    const Case cases[] = {
        {false, false, 1500, QStringLiteral("-1500 mA")},
        {false, true, 1500, QStringLiteral("1500 mA")},
        {false, false, -800, QStringLiteral("-800 mA")},
        {false, true, -800, QStringLiteral("-800 mA")},
        {false, false, 0, QStringLiteral("0 mA")},
        {true, false, 1500, QString()},
        {true, true, -800, QString()},
    };
    for (const Case &c : cases) {
        Values v;
        v.external = c.external;
        v.charging = c.charging;
        CannedBattery canned(v);
        EXPECT_EQ(APDetailsRows::amperageText(*canned.battery, c.realtime), c.expected)
            << c.external << c.charging << c.realtime;
    }
}

TEST_F(DetailsRows, VoltageAlwaysHasTwoDecimals)
{
    Values v;
    v.voltage = 12600;
    CannedBattery canned(v);
    // Index 5 is the Voltage row, by the order in the first test. 12600 mV keeps its trailing zero
    // as "12.60 V".
    EXPECT_EQ(APDetailsRows::rows(*canned.battery, 0).at(5), row("Voltage", "12.60 V"));
}

TEST_F(DetailsRows, NumbersRoundToOneDecimalHalfToEven)
{
    struct Case
    {
        const char *locale;
        double value;
        const char *expected;
    };
    // 0.25 and 0.75 are exact in binary, so they are true ties and land on the even digit.
    // Trailing zeros are dropped, so -4.04 becomes "-4". The locale set in the loop stays until
    // TearDown.
    const Case cases[] = {
        {"en_US", 30.46, "30.5"},
        {"en_US", 86.828, "86.8"},
        {"en_US", 30, "30"}, // a whole degree shows no decimals
        {"en_US", 0.25, "0.2"}, // a tie goes to the even digit
        {"en_US", 0.75, "0.8"},
        {"en_US", -4.04, "-4"},
        {"de_DE", 30.46, "30,5"},
    };
    for (const Case &c : cases) {
        setLocale(c.locale);
        EXPECT_EQ(APDetailsRows::numberText(c.value), QString::fromUtf8(c.expected))
            << c.locale << " " << c.value;
    }
}

TEST_F(DetailsRows, TheDateFollowsTheLocaleAtOnce)
{
    const QDateTime made(QDate(2022, 3, 14), QTime(0, 0));
    // dateText follows each setLocale with no rebuild, so it must read the ICU default on every
    // call rather than caching a formatter.
    EXPECT_EQ(APDetailsRows::dateText(made), QStringLiteral("Mar 14, 2022"));
    setLocale("de_DE");
    EXPECT_EQ(APDetailsRows::dateText(made), QStringLiteral("14.03.2022"));
    setLocale("ja_JP");
    EXPECT_EQ(APDetailsRows::dateText(made), QStringLiteral("2022/03/14"));
}

TEST_F(DetailsRows, BeforeTheFirstReadingEveryValueIsMissing)
{
    // Before any reading, row 4 already carries the discharging label "Power Usage", and every
    // value is "---".
    const Rows rows = APDetailsRows::placeholderRows();
    ASSERT_EQ(rows.size(), APDetailsRows::rowCount);
    EXPECT_EQ(rows.at(4), row("Power Usage", "---"));
    for (const APDetailsRows::Row &r : rows)
        EXPECT_EQ(r.second, QStringLiteral("---"));
}
