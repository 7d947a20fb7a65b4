/*
 * Checks how PLAppearance decides dark mode and how its helpers read desktop settings. A fake
 * settings portal on a private D-Bus supplies the colour scheme, through ReadOne or the older
 * Read, and is followed as it changes. With no portal the application palette decides, and on a
 * KDE desktop kdeglobals decides and is watched whether it is replaced, rewritten in place or
 * removed. ScopedEnvironment and writeKdeglobals set up that desktop, and XSettingsBlob builds
 * _XSETTINGS_SETTINGS data in both byte orders for PLXSettings::parse.
 */
#include "DesktopSession.h"
#include "FakeSettingsPortal.h"
#include "PLAppearance.h"
#include "PLPanelThemes.h"
#include "PLXSettings.h"
#include "TestEnvironment.h"
#include "TestTools.h"

#include <QColor>
#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QSaveFile>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include "PollUntil.h"

TEST(PLAppearanceTest, ColorSchemeComesFromThePortalAndFollowsItsChanges)
{
    PrivateBus bus;
    // With no dbus-daemon there is no private bus, so the test is skipped rather than failed.
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    // The portal starts at scheme 1, which the assertions below read as dark.
    FakeSettingsPortal portal(bus, 1);

    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    // The scheme arrives over the bus after construction, so this polls instead of checking once.
    POLL_EXPECT_TRUE(appearance.colorScheme().has_value(), 10000);
    EXPECT_TRUE(appearance.isDarkMode());

    int changes = 0;
    QObject::connect(&appearance, &PLAppearance::darkModeChanged, &appearance, [&changes] { ++changes; });
    // The subscription reaches the bus a moment after start-up; the portal
    // repeats itself until it is heard, as a changing setting would.
    auto announce = [&portal](const char *nameSpace, uint scheme) {
        portal.announce(QLatin1String(nameSpace), scheme);
    };
    // Repeating 2 is harmless: only the first one heard changes the value, so later repeats leave
    // changes at 1.
    EXPECT_TRUE(pollUntil([&] {
        announce("org.freedesktop.appearance", 2);
        return changes == 1;
    }));
    EXPECT_FALSE(appearance.isDarkMode());

    // Other settings are not ours. The bus keeps the order of the
    // announcements: once the last is taken, the others were seen, and
    // only the last made a change.
    announce("org.gnome.desktop.interface", 1);
    // Scheme 2 again is no change, and the GNOME namespace above is ignored, so only the final 1
    // brings changes to 2.
    announce("org.freedesktop.appearance", 2);
    announce("org.freedesktop.appearance", 1);
    POLL_EXPECT_EQ(changes, 2, 10000);
    EXPECT_TRUE(appearance.isDarkMode());
}

TEST(PLAppearanceTest, OlderPortalsAnswerThroughRead)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    FakeSettingsPortal portal(bus, 1);
    // The portal now refuses ReadOne, so scheme 1 can only be reached through Read.
    portal.setKnowsReadOne(false);
    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    POLL_EXPECT_EQ(appearance.colorScheme(), std::optional<uint>(1), 10000);
}

TEST(PLAppearanceTest, WithoutAPortalThePaletteDecides)
{
    PrivateBus bus;
    AMPORA_SKIP_WITHOUT_TOOL(bus.isRunning(), "dbus-daemon");
    // No FakeSettingsPortal is started, so no scheme arrives and the Window colour of the palette
    // decides.
    PLAppearance appearance(bus.connect(QStringLiteral("ampora")));
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_TRUE(appearance.isDarkMode());
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_FALSE(appearance.isDarkMode());
    // Restored so later tests in the same process see the palette they started with.
    QGuiApplication::setPalette(original);
    EXPECT_FALSE(PLAppearance::colorSchemeFromReply(QVariant(7u)).has_value()); // not a known value
}

// KDE's colour scheme as kdeglobals holds it: the window colour decides;
// without colours, the scheme's name where it says light or dark.
TEST(PLAppearanceTest, KdeColourSchemeFromKdeglobals)
{
    // Each case is named so that a failure in the loop below says which one broke.
    const struct
    {
        const char *name;
        QByteArray kdeglobals;
        std::optional<bool> dark;
    } cases[] = {
        {"Breeze Dark as written by plasma-apply-colorscheme",
            "[General]\nColorScheme=BreezeDark\n\n[Colors:Window]\nBackgroundAlternate=49,54,59\n"
            "BackgroundNormal=32,35,38\nForegroundNormal=252,252,252\n",
            true},
        {"Breeze Light",
            "[General]\nColorScheme=BreezeLight\n[Colors:Window]\nBackgroundNormal=239,240,241\n", false},
        {"the colour decides over the name",
            "[General]\nColorScheme=MyDark\n[Colors:Window]\nBackgroundNormal=250,250,250\n", false},
        {"a later group of the same name wins",
            "[Colors:Window]\nBackgroundNormal=239,240,241\n[Colors:Window]\nBackgroundNormal=20,20,20\n",
            true},
        {"only the name, dark", "[General]\nColorScheme=BreezeDark\n", true},
        {"only the name, Breeze", "[General]\nColorScheme=BreezeClassic\n", false},
        {"only an unknown name", "[General]\nColorScheme=Sweet\n", std::nullopt},
        {"the colour of another group", "[Colors:View]\nBackgroundNormal=20,20,20\n", std::nullopt},
        {"a broken colour, no name", "[Colors:Window]\nBackgroundNormal=dark\n", std::nullopt},
        {"nothing set", "[KDE]\nLookAndFeelPackage=org.kde.breeze.desktop\n", std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PLPanelThemes::kdeColorSchemeIsDark(c.kdeglobals), c.dark) << c.name;
}

namespace {
// Sets an environment variable for its lifetime and then puts back the old value, or unsets it if
// it was unset. m_had is needed because qgetenv returns an empty array for both an unset and an
// empty variable. The name is kept as a pointer, so it must outlive the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

// Written as KDE writes its settings: a new file renamed into place.
void writeKdeglobals(const QByteArray &content)
{
    // QSaveFile writes a temporary file and renames it over kdeglobals on commit, so a watcher
    // sees the file replaced, not edited. A failed ASSERT here returns only from this helper.
    QSaveFile file(TestEnvironment::configHome() + QStringLiteral("/kdeglobals"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    ASSERT_TRUE(file.commit());
}
} // namespace

TEST(PLAppearanceTest, OnKdeTheColourSchemeDecidesAndIsFollowedLive)
{
    const QByteArray light
        = "[General]\nColorScheme=BreezeLight\n[Colors:Window]\nBackgroundNormal=239,240,241\n";
    const QByteArray dark = "[General]\nColorScheme=BreezeDark\n[Colors:Window]\nBackgroundNormal=32,35,38\n";
    // Pinned to empty for the whole test and restored by the destructor afterwards.
    ScopedEnvironment fullSession("KDE_FULL_SESSION", "");
    // Dark is written first, so the false result under XFCE shows the file was ignored.
    writeKdeglobals(dark);
    {
        // Elsewhere, a kdeglobals left behind is not the desktop's.
        ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "XFCE");
        EXPECT_FALSE(PLAppearance::isKdeDesktop());
        // Names a connection never opened here, so no portal can answer.
        PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
        EXPECT_FALSE(appearance.isDarkMode());
    }

    ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "KDE");
    ASSERT_TRUE(PLAppearance::isKdeDesktop());
    // Light is in place before construction, so the first reading is light and the later writes
    // are real changes.
    writeKdeglobals(light);
    PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
    EXPECT_FALSE(appearance.isDarkMode());
    int changes = 0;
    QObject::connect(&appearance, &PLAppearance::darkModeChanged, &appearance, [&changes] { ++changes; });

    writeKdeglobals(dark);
    POLL_EXPECT_EQ(changes, 1, 10000);
    EXPECT_TRUE(appearance.isDarkMode());
    writeKdeglobals(light);
    POLL_EXPECT_EQ(changes, 2, 10000);
    EXPECT_FALSE(appearance.isDarkMode());

    // Written in place too, and gone: back to the other sources.
    {
        // Truncating and rewriting the same file is a different event from a rename, and must
        // still be noticed. The scope closes the file before polling.
        QFile file(TestEnvironment::configHome() + QStringLiteral("/kdeglobals"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dark);
    }
    POLL_EXPECT_EQ(changes, 3, 10000);
    EXPECT_TRUE(appearance.isDarkMode());
    // With no file, no portal and no KDE colours, the fourth change must lead to not dark.
    QFile::remove(TestEnvironment::configHome() + QStringLiteral("/kdeglobals"));
    POLL_EXPECT_EQ(changes, 4, 10000);
    EXPECT_FALSE(appearance.isDarkMode());
}

namespace {
// The _XSETTINGS_SETTINGS property as a settings daemon writes it, in
// either byte order.
class XSettingsBlob
{
public:
    // Every number is written in the order chosen here. The first byte of bytes() tells a reader
    // that order: 1 for most significant byte first, 0 for least.
    explicit XSettingsBlob(bool bigEndian)
        : m_big(bigEndian)
    { }
    // Type 1 entry: header, then the byte length and the text padded to four bytes.
    XSettingsBlob &string(const QByteArray &name, const QByteArray &value)
    {
        header(1, name);
        card32(quint32(value.size()));
        padded(value);
        ++m_count;
        return *this;
    }
    // Type 0 entry: the value is one signed CARD32.
    XSettingsBlob &integer(const QByteArray &name, qint32 value)
    {
        header(0, name);
        card32(quint32(value));
        ++m_count;
        return *this;
    }
    // Type 2 entry: four CARD16 channels in red, green, blue, alpha order.
    XSettingsBlob &colour(const QByteArray &name, quint16 r, quint16 g, quint16 b, quint16 a)
    {
        header(2, name);
        for (quint16 c : {r, g, b, a})
            card16(c);
        ++m_count;
        return *this;
    }
    // The 12-byte head is the order byte with three pad bytes, then the serial and the entry count
    // as CARD32. A second blob encodes those two numbers in the same order. The count is known
    // only after all entries are added, so the head is built here.
    QByteArray bytes() const
    {
        QByteArray head(4, '\0');
        head[0] = m_big ? 1 : 0;
        XSettingsBlob numbers(m_big);
        numbers.card32(7); // serial
        numbers.card32(m_count);
        return head + numbers.m_body + m_body;
    }

private:
    // Entry header: type byte, a pad byte, the name length as CARD16, the padded name, then a
    // last-change serial.
    void header(char type, const QByteArray &name)
    {
        m_body.append(type);
        m_body.append('\0');
        card16(quint16(name.size()));
        padded(name);
        card32(3); // last change
    }
    void padded(const QByteArray &text)
    {
        m_body += text;
        // The outer % 4 keeps whole words unpadded: a 13-byte name gets 3 zeros, a 12-byte one
        // gets none instead of 4.
        m_body += QByteArray((4 - text.size() % 4) % 4, '\0');
    }
    void card32(quint32 v)
    {
        // The value is converted to the chosen order first and then appended as raw bytes.
        const quint32 out = m_big ? qToBigEndian(v) : qToLittleEndian(v);
        m_body.append(reinterpret_cast<const char *>(&out), 4);
    }
    void card16(quint16 v)
    {
        const quint16 out = m_big ? qToBigEndian(v) : qToLittleEndian(v);
        m_body.append(reinterpret_cast<const char *>(&out), 2);
    }

    bool m_big;
    quint32 m_count = 0;
    QByteArray m_body;
};
} // namespace

TEST(PLXSettingsTest, ReadsEverySettingInEitherByteOrder)
{
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big endian" : "little endian");
        // The blob holds one entry of each type, and two strings, so the reader must step past
        // every kind of value.
        const QByteArray blob = XSettingsBlob(big)
                                    .string("Net/ThemeName", "Greybird-dark")
                                    .integer("Xft/DPI", 98304)
                                    .colour("Gtk/Accent", 0xffff, 0, 0x8000, 0xffff)
                                    .string("Gtk/FontName", "Sans 10")
                                    .bytes();
        const std::optional<QVariantMap> settings = PLXSettings::parse(blob);
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(
            settings->value(QStringLiteral("Net/ThemeName")).toString(), QStringLiteral("Greybird-dark"));
        EXPECT_EQ(settings->value(QStringLiteral("Xft/DPI")).toInt(), 98304);
        // fromRgba64 with alpha omitted means 0xffff, matching the alpha written above.
        EXPECT_EQ(settings->value(QStringLiteral("Gtk/Accent")).value<QColor>(),
            QColor::fromRgba64(0xffff, 0, 0x8000));
        EXPECT_EQ(settings->value(QStringLiteral("Gtk/FontName")).toString(), QStringLiteral("Sans 10"));

        // Cut anywhere, or with an unknown type: refused, never read past the end.
        for (qsizetype cut = 0; cut < blob.size(); cut += 3)
            EXPECT_FALSE(PLXSettings::parse(blob.left(cut)).has_value()) << cut;
        QByteArray unknown = blob;
        // Offset 12 is the first entry's type byte, right after the 12-byte head; 9 is none of 0,
        // 1 or 2.
        unknown[12] = 9;
        EXPECT_FALSE(PLXSettings::parse(unknown).has_value());
    }
}

TEST(PLXSettingsTest, TheThemeNameOrGtksPreferenceSaysWhetherTheDesktopIsDark)
{
    const auto theme = [](const char *name) {
        return PLXSettings::themeIsDark({{QStringLiteral("Net/ThemeName"), QString::fromLatin1(name)}});
    };
    // A name containing dark in any case counts as dark; Greybird without it is light.
    EXPECT_EQ(theme("Adwaita-dark"), true);
    EXPECT_EQ(theme("Greybird-Dark"), true);
    EXPECT_EQ(theme("Greybird"), false);
    // An empty map says nothing, so the caller can fall back to other sources.
    EXPECT_EQ(PLXSettings::themeIsDark({}), std::nullopt);
    // The GTK preference makes a light theme name dark.
    EXPECT_EQ(PLXSettings::themeIsDark({{QStringLiteral("Net/ThemeName"), QStringLiteral("Adwaita")},
                  {QStringLiteral("Gtk/ApplicationPreferDarkTheme"), 1}}),
        true);

    EXPECT_EQ(PLXSettings::gtkSettingsAreDark("[Settings]\ngtk-theme-name=Arc-Dark\n"), true);
    // Spaces around the equals sign are allowed, and true counts as a dark preference.
    EXPECT_EQ(PLXSettings::gtkSettingsAreDark("[Settings]\ngtk-theme-name = Adwaita\n"
                                              "gtk-application-prefer-dark-theme = true\n"),
        true);
    EXPECT_EQ(PLXSettings::gtkSettingsAreDark("[Settings]\ngtk-theme-name=Adwaita\n"), false);
    // A commented-out line is not read, leaving no answer.
    EXPECT_EQ(PLXSettings::gtkSettingsAreDark("[Settings]\n# gtk-theme-name=Adwaita-dark\n"), std::nullopt);
}
