/*
 * Checks that, with no D-Bus connection through which a settings portal could answer, the
 * appearance's dark mode follows the theme name published over XSETTINGS on the X display, both at
 * start and as it changes. A SettingsDaemon opens its own xcb connection and creates a hidden
 * window. It writes a blob built by settingsWithTheme into that window's _XSETTINGS_SETTINGS
 * property, then claims the _XSETTINGS_S0 selection. The test polls PLXSettings until it reads a
 * preference before it checks PLAppearance, then counts darkModeChanged signals across two theme
 * switches.
 */
#include "PLAppearance.h"
#include "PLXSettings.h"

#include <QGuiApplication>
#include <QtEndian>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "PollUntil.h"

// The desktop's darkness where no settings portal answers: read from the
// settings daemon's XSETTINGS on a real X display, live. The test plays the
// daemon on a connection of its own.
namespace {
// Builds an XSETTINGS property value holding exactly one string setting, Net/ThemeName, set to the
// given theme: header, serial, count, then one entry whose name and value are each padded to a
// multiple of four bytes.
QByteArray settingsWithTheme(const QByteArray &theme)
{
    // One byte-order byte left at zero plus three bytes of padding; every CARD16 and CARD32 below
    // is converted to little endian to agree with it.
    QByteArray blob(4, '\0'); // little endian
    const auto card32 = [&blob](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        blob.append(reinterpret_cast<const char *>(&le), 4);
    };
    const auto padded = [&blob](const QByteArray &text) {
        blob += text;
        // Pads to the next four-byte boundary: the 13-byte "Net/ThemeName" gets (4 - 1) % 4 = 3
        // zero bytes, and a text of 8 bytes gets (4 - 0) % 4 = 0.
        blob += QByteArray((4 - text.size() % 4) % 4, '\0');
    };
    card32(1); // serial
    card32(1); // one setting
    const QByteArray name = "Net/ThemeName";
    // Entry type byte, followed by one unused byte before the name length.
    blob.append('\1'); // a string
    blob.append('\0');
    const quint16 nameLength = qToLittleEndian(quint16(name.size()));
    blob.append(reinterpret_cast<const char *>(&nameLength), 2);
    padded(name);
    // The entry's last-change serial, then the value's unpadded length ahead of the padded value.
    card32(0);
    card32(quint32(theme.size()));
    padded(theme);
    return blob;
}

class SettingsDaemon
{
public:
    SettingsDaemon()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        // On failure m_running stays false; the destructor still disconnects, because xcb_connect
        // returns a connection object even when it fails.
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // A 1×1 input-only window that is never mapped; it only carries the property and owns the
        // selection.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_property = atom("_XSETTINGS_SETTINGS");
        m_running = true;
    }
    ~SettingsDaemon()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool isRunning() const { return m_running; }
    void publish(const QByteArray &theme)
    {
        const QByteArray blob = settingsWithTheme(theme);
        // Replaces the whole property in 8-bit format on every publish, so each call leaves
        // exactly one theme in place.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_property, m_property, 8,
            quint32(blob.size()), blob.constData());
        // The property is written before the selection is claimed, so a reader that looks up the
        // owner finds the blob already there.
        xcb_set_selection_owner(m_connection, m_window, atom("_XSETTINGS_S0"), XCB_CURRENT_TIME);
        // xcb buffers requests; without the flush nothing reaches the server before the test
        // starts polling.
        xcb_flush(m_connection);
    }

private:
    // Interns the name with a blocking round trip; a missing reply yields XCB_ATOM_NONE, and the
    // reply is freed in either case.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_property = 0;
    bool m_running = false;
};
} // namespace

TEST(AppearanceDesktopTest, TheDesktopThemeDecidesWithoutAPortalAndIsFollowedLive)
{
    // The daemon needs a real X display; under any other platform the test stops here.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    SettingsDaemon daemon;
    ASSERT_TRUE(daemon.isRunning());
    daemon.publish("Greybird");

    // No bus: no portal answers.
    PLAppearance appearance(QDBusConnection(QStringLiteral("none")));
    // A fresh PLXSettings is built on each poll, so the first isDarkMode check only runs once the
    // published theme can be read.
    ASSERT_TRUE(pollUntil([] { return PLXSettings().prefersDark().has_value(); }, 5000));
    EXPECT_FALSE(appearance.isDarkMode());

    int changes = 0;
    // Connected only after the first reading, so the initial light state is not counted and each
    // later switch adds exactly one.
    QObject::connect(&appearance, &PLAppearance::darkModeChanged, &appearance, [&changes] { ++changes; });
    daemon.publish("Greybird-dark");
    EXPECT_TRUE(pollUntil([&] { return appearance.isDarkMode(); }, 5000));
    EXPECT_EQ(changes, 1);
    daemon.publish("Adwaita");
    EXPECT_TRUE(pollUntil([&] { return !appearance.isDarkMode(); }, 5000));
    EXPECT_EQ(changes, 2);
}
