/*
 * Table tests for value texts: MWTimeFormatter's duration strings and field budget, APBattery's
 * minutes text, mw_nearestBatteryValue's rounding, ap_timeStringWithSeconds, and the text and
 * colours APMenuBarTitle picks from its inputs. Each table pairs an input with the text or value
 * expected, and a failure streams the input.
 */
#include "APBattery.h"
#include "APMenuBarTitle.h"
#include "MWBatteryRounding.h"
#include "MWTimeFormatter.h"

#include <gtest/gtest.h>

TEST(MWTimeFormatter, SecondsTexts)
{
    const struct
    {
        double seconds;
        const char *text;
    } cases[] = {
        {0, "0s"},
        {-5, "0s"},
        {59, "0s"}, // seconds are not shown by default
        {59.6, "1m"}, // rounded to the nearest second first
        {60, "1m"},
        {5400, "1h 30m"},
        {90061, "1d 1h 1m"},
        {86400, "1d"},
        {31557600, "1year"},
        {31557600 + 86400 + 3600, "1year 1d 1h"},
    };
    MWTimeFormatter formatter;
    for (const auto &c : cases)
        EXPECT_EQ(formatter.stringFromTimeInterval(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(MWTimeFormatter, BudgetAndSeconds)
{
    MWTimeFormatter formatter;
    formatter.setShowsSeconds(true);
    EXPECT_EQ(formatter.stringFromTimeInterval(59), QStringLiteral("59s"));
    EXPECT_EQ(formatter.stringFromTimeInterval(3661), QStringLiteral("1h 1m 1s"));

    formatter.setMaxFields(2);
    // With two fields, 90061 keeps only its two largest, the day and the hour. With no fields, 100
    // falls back to "0s".
    EXPECT_EQ(formatter.stringFromTimeInterval(90061), QStringLiteral("1d 1h"));
    formatter.setMaxFields(0);
    EXPECT_EQ(formatter.stringFromTimeInterval(100), QStringLiteral("0s"));
    // The years field is taken whatever the budget says, and spends from it.
    formatter.setMaxFields(1);
    // The year takes the single field, so the extra day is left out.
    EXPECT_EQ(formatter.stringFromTimeInterval(31557600 + 86400), QStringLiteral("1year"));
}

TEST(MWTimeFormatter, ValueWithSuffixRoundsDown)
{
    // 1.99 is floored to 1, not rounded to 2.
    EXPECT_EQ(MWTimeFormatter::timeStringWithValue(1.99, QStringLiteral("h")), QStringLiteral("1h"));
    EXPECT_EQ(MWTimeFormatter::timeStringWithValue(0, QStringLiteral("s")), QStringLiteral("0s"));
}

TEST(MinutesText, Table)
{
    const struct
    {
        double minutes;
        const char *text;
    } cases[] = {
        {0, "0"},
        {0.5, "0h 0m"},
        {59.9, "0h 59m"},
        {90, "1h 30m"},
        {1439, "23h 59m"},
        {1440, "1d 0h 0m"},
        {1500, "1d 1h 0m"},
        {2880, "2d 0h 0m"},
    };
    // Zero alone gives "0". Any other value under a day gives hours and floored minutes, so 59.9
    // gives 59m. From 1440 minutes a day field comes first.
    for (const auto &c : cases)
        EXPECT_EQ(APBattery::timeStringWithMinutes(c.minutes), QString::fromUtf8(c.text)) << c.minutes;
}

TEST(BatteryRounding, NearestStep)
{
    const struct
    {
        double value;
        double step;
    } cases[] = {
        {-10, 1},
        {0, 1},
        {1, 1},
        {2.9, 1},
        {3, 5},
        {4, 5},
        {7.5, 10},
        {7.4, 5},
        {15, 20},
        {20, 20},
        {94, 90},
        {94.5, 99},
        {99, 99},
        {100, 99},
        {250, 99},
    };
    // By these cases, values below 3 go to 1, 3 and 4 to 5, and halfway values round up: 7.5 gives
    // 10 and 15 gives 20, while 7.4 gives 5. 94.5 gives 99 but 94 gives 90, and anything from 99
    // up stays 99.
    for (const auto &c : cases)
        EXPECT_EQ(mw_nearestBatteryValue(c.value), c.step) << c.value;
}

TEST(MenuBarTitle, TimeStringWithSeconds)
{
    // 0 gives "0", but 59 gives "00:00". Others are hours:minutes, so 7500 seconds is 2 h 5 min
    // and gives "02:05". 360000 seconds is 100 hours and gives three hour digits.
    EXPECT_EQ(ap_timeStringWithSeconds(0), QStringLiteral("0"));
    EXPECT_EQ(ap_timeStringWithSeconds(59), QStringLiteral("00:00"));
    EXPECT_EQ(ap_timeStringWithSeconds(300), QStringLiteral("00:05"));
    EXPECT_EQ(ap_timeStringWithSeconds(7500), QStringLiteral("02:05"));
    EXPECT_EQ(ap_timeStringWithSeconds(360000), QStringLiteral("100:00"));
}

namespace {
struct TitleCase
{
    const char *name;
    bool percent;
    double level;
    double estimate;
    bool charging;
    const char *text;
    bool red;
};
} // namespace

TEST(MenuBarTitle, Table)
{
    // Thresholds by case: a level of exactly 0.05 is red but 0.051 is not, and an estimate of
    // exactly 300 s is red but 301 is not. Charging is never red. Estimate −1 shows
    // "Calculating..." and −2 shows the infinity sign in time mode.
    const TitleCase cases[] = {
        {"5% exactly is low", true, 0.05, 1000, false, "5%", true},
        {"5.1% is not", true, 0.051, 1000, false, "5%", false},
        {"charging is never red", true, 0.01, 1000, true, "1%", false},
        {"full", true, 1.0, -2, false, "100%", false},
        {"99%", true, 0.99, 1000, false, "99%", false},
        {"57%", true, 0.57, 1000, false, "57%", false},
        {"300 s exactly is low", false, 0.5, 300, false, "00:05", true},
        {"301 s is not", false, 0.5, 301, false, "00:05", false},
        {"estimating", false, 0.02, -1, false, "Calculating...", false},
        {"on external power", false, 0.02, -2, false, "\u221E", false},
        {"zero estimate", false, 0.0, 0, false, "0", true},
        {"long estimate", false, 0.9, 7500, false, "02:05", false},
    };
    for (const TitleCase &c : cases) {
        APMenuBarTitleInputs in;
        in.showTimeInMenuBar = true;
        in.usePercentages = c.percent;
        in.redIcon = true;
        in.hasBatteryInstalled = true;
        in.chargeLevel = c.level;
        in.timeRemainingEstimate = c.estimate;
        in.isCharging = c.charging;
        const APMenuBarTitle title = APMenuBarTitle::fromInputs(in);
        EXPECT_EQ(title.text, QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(title.isRed, c.red) << c.name;
        // When there is text, both colours are set. Red uses redColor for both; otherwise the text
        // is black on light and white on dark.
        ASSERT_TRUE(title.color && title.darkColor) << c.name;
        EXPECT_EQ(*title.color, c.red ? APMenuBarTitle::redColor() : QColor(Qt::black)) << c.name;
        EXPECT_EQ(*title.darkColor, c.red ? APMenuBarTitle::redColor() : QColor(Qt::white)) << c.name;

        in.redIcon = false;
        // Without redIcon no case turns red, whatever its level or estimate.
        EXPECT_FALSE(APMenuBarTitle::fromInputs(in).isRed) << c.name << " without redIcon";
    }
}

TEST(MenuBarTitle, EmptyWithoutBatteryOrWhenHidden)
{
    APMenuBarTitleInputs in;
    in.showTimeInMenuBar = true;
    in.usePercentages = true;
    in.redIcon = true;
    in.hasBatteryInstalled = false;
    in.chargeLevel = 0.01;
    APMenuBarTitle title = APMenuBarTitle::fromInputs(in);
    EXPECT_TRUE(title.text.isEmpty());
    // Without a battery the title leaves both text and colour unset. When the time is hidden, the
    // text is empty and not red.
    EXPECT_FALSE(title.color.has_value()) << "the status item keeps its colours";

    in.hasBatteryInstalled = true;
    in.showTimeInMenuBar = false;
    title = APMenuBarTitle::fromInputs(in);
    EXPECT_TRUE(title.text.isEmpty());
    EXPECT_FALSE(title.isRed);
}
