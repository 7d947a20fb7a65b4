#include "APStatusToolTip.h"

#include <gtest/gtest.h>

TEST(StatusToolTip, TitleCarriesChargeAndTimeAndTheTextTheState)
{
    struct Case
    {
        APStatusToolTipInputs in;
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {{true, 0.57, 8520, false, false, false}, "57% \u2014 2 h 22 min left", "Discharging"},
        {{true, 1.0, -2, false, true, true}, "100% \u2014 on power adapter", "Fully charged"},
        {{true, 0.8, -2, true, true, false}, "80% \u2014 on power adapter", "Charging"},
        {{true, 0.8, -2, false, true, false}, "80% \u2014 on power adapter", "Not charging"},
        {{true, 0.57, -1, false, false, false}, "57% \u2014 Calculating\u2026", "Discharging"},
        {{true, 0.05, 240, false, false, false}, "5% \u2014 4 min left", "Discharging"},
        {{false, 0, -1, false, false, false}, "No battery", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const APStatusToolTip tip = APStatusToolTip::fromInputs(c.in);
        EXPECT_EQ(tip.title, QString::fromUtf8(c.title));
        EXPECT_EQ(tip.text, QString::fromUtf8(c.text));
    }
}

TEST(StatusToolTip, RemainingTimeInWords)
{
    const std::pair<double, const char *> cases[] = {{0, "0 min"}, {59, "< 1 min"}, {60, "1 min"},
        {2700, "45 min"}, {3600, "1 h 0 min"}, {8520, "2 h 22 min"}, {8579, "2 h 23 min"},
        {90000, "1 d 1 h 0 min"}, {-5, "0 min"}, {1e300, "366 d 0 h 0 min"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(ap_durationText(seconds), QString::fromUtf8(text)) << seconds;
}
