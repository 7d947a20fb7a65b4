/*
 * Checks how PLPanelThemes tells whether a desktop panel is dark. LXQt style sheets are checked
 * with written cases and with the stock themes installed under /usr/share/lxqt/themes, skipped
 * when none are there. A colour counts as dark when its lightness is below one half. Plasma's
 * panel is judged from plasmarc and kdeglobals together.
 */
#include "PLPanelThemes.h"
#include "TestTools.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(PanelThemes, LxqtPanelBackgroundFromTheThemesStyleSheet)
{
    struct Case
    {
        const char *sheet;
        std::optional<bool> dark;
    };
    // A sheet with no background colour for the panel's BackgroundWidget gives no answer rather
    // than a guess.
    const Case cases[] = {
        {"LXQtPanel #BackgroundWidget {\n    background-color: #edeceb;\n}", false},
        {"LXQtPanel #BackgroundWidget { background: #31363b; }", true},
        {"LXQtPanel #BackgroundWidget { background: rgba(240, 240, 240, 100%); }", false},
        // Translucent: as it looks over an unlit desktop.
        {"LXQtPanel #BackgroundWidget { background: rgba(0, 0, 0, 50%); }", true},
        {"LXQtPanel #BackgroundWidget { background-color: rgba(40, 40, 40, 60%); }", true},
        {"LXQtPanel #BackgroundWidget { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
         "stop:0 #EFEFEF, stop:0.5 #dfdfdf, stop:1 #c0c0c0); }",
            false},
        {"LXQtPanel #BackgroundWidget { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
         "stop:0 #515048, stop:1 #3C3B37); }",
            true},
        // The palette of a light desktop: dark text on a light window.
        {"LXQtPanel #BackgroundWidget { background: palette(text); }", true},
        {"LXQtPanel #BackgroundWidget { background: palette(window); }", false},
        // Rules for other widgets, or a picture, say nothing.
        {"LXQtPanel #BackgroundWidget { border: none; }\nQToolButton { background: #000; }", std::nullopt},
        {"LXQtPanel #BackgroundWidget { background-image: url(panel.svg); }", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const std::optional<QColor> color
            = PLPanelThemes::lxqtPanelBackground(QString::fromUtf8(c.sheet), false);
        // An ASSERT inside the loop ends the whole test, so a missing colour is never dereferenced
        // below.
        ASSERT_EQ(color.has_value(), c.dark.has_value());
        if (color) {
            // HSL lightness is the mean of the largest and smallest channel. For #31363b that is
            // (59+49)/2/255 ≈ 0.21, so dark; for #edeceb it is (237+235)/2/255 ≈ 0.93, so light.
            EXPECT_EQ(color->lightnessF() < 0.5f, *c.dark);
        }
    }
}

TEST(PanelThemes, EveryStockLxqtThemeIsToldApart)
{
    // The darkness expected for each theme's panel, by directory name.
    const std::pair<const char *, bool> themes[] = {{"Arch-Colors", true}, {"Clearlooks", false},
        {"KDE-Plasma", false}, {"Leech", true}, {"Valendas", true}, {"ambiance", true}, {"dark", true},
        {"frost", true}, {"kvantum", true}, {"light", false}, {"silver", true}, {"system", false}};
    int found = 0;
    for (const auto &[name, dark] : themes) {
        QFile sheet(QStringLiteral("/usr/share/lxqt/themes/%1/lxqt-panel.qss").arg(QLatin1String(name)));
        // Themes not installed are passed over; the rest must all give a colour.
        if (!sheet.open(QIODevice::ReadOnly))
            continue;
        ++found;
        SCOPED_TRACE(name);
        const std::optional<QColor> color
            = PLPanelThemes::lxqtPanelBackground(QString::fromUtf8(sheet.readAll()), false);
        ASSERT_TRUE(color.has_value());
        EXPECT_EQ(color->lightnessF() < 0.5f, dark);
    }
    // Checked after the loop, so every installed theme was tested; if none was found the test is
    // skipped.
    AMPORA_SKIP_WITHOUT_TOOL(found > 0, "lxqt-themes");
}

// Plasma's panel is drawn by its style; the default style takes the colour
// scheme's window colour. Stock Breeze and Breeze Dark files, and the odd
// ones.
TEST(PanelThemes, PlasmaPanelFromItsStyleAndColourScheme)
{
    const QByteArray breezeDark = "[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\n"
                                  "BackgroundAlternate=49,54,59\nBackgroundNormal=32,35,38\n";
    const QByteArray breeze = "[Colors:Window]\nBackgroundNormal=239,240,241\n";
    // Named breeze-dark and breeze-light styles fix the answer whatever the scheme. A default or
    // unset style follows the scheme's window colour. An unknown style or a broken colour gives no
    // answer, while a key only in another group falls back to light.
    const struct
    {
        const char *name;
        QByteArray plasmarc;
        QByteArray kdeglobals;
        std::optional<bool> dark;
    } cases[] = {
        {"nothing set: Breeze", {}, {}, false},
        {"default style, dark scheme", {}, breezeDark, true},
        {"default style, light scheme", "[Theme]\nname=default\n", breeze, false},
        {"dark style, light scheme", "[Theme]\nname=breeze-dark\n", breeze, true},
        {"light style, dark scheme", "[Theme]\nname=breeze-light\n", breezeDark, false},
        {"a third-party style", "[Theme]\nname=Sweet\n", breezeDark, std::nullopt},
        {"broken colour", {}, "[Colors:Window]\nBackgroundNormal=dark\n", std::nullopt},
        {"the key in another group", {}, "[Colors:View]\nBackgroundNormal=20,20,20\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PLPanelThemes::plasmaPanelIsDark(c.plasmarc, c.kdeglobals), c.dark) << c.name;
}
