/*
 * Checks how the status tooltip turns battery inputs into a title and a text, and how remaining
 * seconds become words. The first test feeds APStatusToolTipInputs values straight to fromInputs.
 * The last builds them with APStatusToolTipInputs::current from an APBattery reading a fake sysfs
 * tree, so the same formatting is checked from the supply's files through to the text.
 */
#include "APStatusToolTip.h"

#include "APBattery.h"
#include "FakePowerSupply.h"
#include "PLSysfsPowerSources.h"

#include <gtest/gtest.h>

TEST(StatusToolTip, TitleCarriesChargeAndTimeAndTheTextTheState)
{
    struct Case
    {
        APStatusToolTipInputs in;
        const char *title;
        const char *text;
    };
    // The inputs are given by position. A false first value gives "No battery". A remaining time
    // of -1 gives "Calculating…", and -2 on the adapter gives "on power adapter". Cases with a
    // seventh value of false show "Charge unknown" even at zero charge. An eighth value of 2100 s
    // becomes "35 min to full" in the title and a second text line, while -1 there falls back to
    // the adapter wording. 8520 s is 142 min, shown as 2 h 22 min.
    const Case cases[] = {
        {{true, 0.57, 8520, false, false, false}, "57% \u2014 2 h 22 min left", "Discharging"},
        {{true, 1.0, -2, false, true, true}, "100% \u2014 on power adapter", "Fully charged"},
        {{true, 0.8, -2, true, true, false}, "80% \u2014 on power adapter", "Charging"},
        {{true, 0.8, -2, false, true, false}, "80% \u2014 on power adapter", "Not charging"},
        {{true, 0.57, -1, false, false, false}, "57% \u2014 Calculating\u2026", "Discharging"},
        {{true, 0.05, 240, false, false, false}, "5% \u2014 4 min left", "Discharging"},
        {{false, 0, -1, false, false, false}, "No battery", ""},
        {{true, 0, -1, false, false, false, false}, "Charge unknown \u2014 Calculating\u2026", "Discharging"},
        {{true, 0, -2, true, true, false, false}, "Charge unknown \u2014 on power adapter", "Charging"},
        {{true, 0.8, -2, true, true, false, true, 2100}, "80% \u2014 35 min to full",
            "Charging\nTime to Full: 35 min"},
        {{true, 0.8, -2, true, true, false, true, -1}, "80% \u2014 on power adapter", "Charging"},
    };
    for (const Case &c : cases) {
        // Labels any failure with the expected title, since a case has no other name.
        SCOPED_TRACE(c.title);
        const APStatusToolTip tip = APStatusToolTip::fromInputs(c.in);
        EXPECT_EQ(tip.title, QString::fromUtf8(c.title));
        EXPECT_EQ(tip.text, QString::fromUtf8(c.text));
    }
}

TEST(StatusToolTip, RemainingTimeInWords)
{
    // Seconds are rounded to the nearest minute: 8579 s is 142.98 min, so 2 h 23 min, while 8520 s
    // is exactly 2 h 22 min. Anything under a minute but above zero reads "< 1 min", negative
    // input reads as 0 min, and an enormous value such as 1e300 is expected to be capped at 366
    // days.
    const std::pair<double, const char *> cases[] = {{0, "0 min"}, {59, "< 1 min"}, {60, "1 min"},
        {2700, "45 min"}, {3600, "1 h 0 min"}, {8520, "2 h 22 min"}, {8579, "2 h 23 min"},
        {90000, "1 d 1 h 0 min"}, {-5, "0 min"}, {1e300, "366 d 0 h 0 min"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(ap_durationText(seconds), QString::fromUtf8(text)) << seconds;
}

// The tooltip of a battery read from its folder: a battery (or UPS) that
// gives no figure for its charge says so instead of showing 0 %.
TEST(StatusToolTip, AnUnknownChargeIsNotZeroPercent)
{
    using Attributes = FakePowerSupply::Attributes;
    // With capacity and both full-charge figures removed, charge_now has nothing to be divided by,
    // so no percentage can be formed.
    Attributes chargeNowAlone = FakePowerSupply::chargeBattery();
    for (const char *name : {"capacity", "charge_full", "charge_full_design"})
        chargeNowAlone.remove(QLatin1String(name));
    const Attributes upsWithoutPercentage {{QStringLiteral("type"), QStringLiteral("UPS")},
        {QStringLiteral("status"), QStringLiteral("Discharging")}};
    const struct Case
    {
        const char *name;
        QString supply;
        Attributes attributes;
        const char *titleStart;
    } cases[] = {
        {"charge_now alone", QStringLiteral("BAT0"), chargeNowAlone, "Charge unknown \u2014 "},
        {"a UPS without a percentage", QStringLiteral("ups"), upsWithoutPercentage, "Charge unknown \u2014 "},
        {"a battery at 57 %", QStringLiteral("BAT0"), FakePowerSupply::chargeBattery(), "57% \u2014 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePowerSupply fake;
        fake.addSupply(c.supply, c.attributes);
        const APBattery battery(std::make_unique<PLSysfsPowerSources>(fake.root(), nullptr));
        const APStatusToolTip tip = APStatusToolTip::fromInputs(APStatusToolTipInputs::current(battery));
        EXPECT_TRUE(tip.title.startsWith(QString::fromUtf8(c.titleStart))) << qPrintable(tip.title);
        // Guards against the unknown charge leaking through as a zero percentage.
        EXPECT_FALSE(tip.title.contains(QLatin1String("0%"))) << qPrintable(tip.title);
        EXPECT_EQ(tip.text, QStringLiteral("Discharging"));
    }
}
