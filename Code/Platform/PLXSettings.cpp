/*
 * Watches the XSETTINGS selection on X11. The constructor interns the selection and property atoms
 * and installs a native event filter. read() finds the selection's owner window, subscribes to its
 * events and parses its property through the bounds-checked Reader. nativeEventFilter calls read()
 * again when that property changes or the owner window is destroyed, and read() emits changed()
 * only when the parsed map differs. The static helpers turn settings, or a GTK settings.ini, into
 * a dark or light answer.
 */
#include "PLXSettings.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtEndian>
#include <cstring>
#include <xcb/xcb.h>

namespace {
xcb_connection_t *x11Connection()
{
    // Null when the application is not a QGuiApplication or its platform is not X11, which turns
    // every later step into a no-op.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    // only_if_exists is 0, so the atom is created when the server lacks it; a failed request gives
    // XCB_ATOM_NONE.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// Reads the property's integers in the byte order it announces, never past
// its end.
class Reader
{
public:
    Reader(const QByteArray &data, bool bigEndian)
        : m_data(data)
        , m_big(bigEndian)
    { }
    // Rejects negative counts and any read that would run past the end, so each read returns
    // nullopt instead.
    bool has(qsizetype n) const { return n >= 0 && m_at + n <= m_data.size(); }
    bool skip(qsizetype n)
    {
        if (!has(n))
            return false;
        m_at += n;
        return true;
    }
    std::optional<quint32> card32()
    {
        if (!has(4))
            return std::nullopt;
        quint32 v = 0;
        std::memcpy(&v, m_data.constData() + m_at, 4);
        m_at += 4;
        return m_big ? qFromBigEndian(v) : qFromLittleEndian(v);
    }
    std::optional<quint16> card16()
    {
        if (!has(2))
            return std::nullopt;
        quint16 v = 0;
        std::memcpy(&v, m_data.constData() + m_at, 2);
        m_at += 2;
        return m_big ? qFromBigEndian(v) : qFromLittleEndian(v);
    }
    std::optional<QByteArray> bytes(quint32 n)
    {
        // Strings are padded to a multiple of four.
        const qsizetype padded = (qsizetype(n) + 3) & ~qsizetype(3);
        if (!has(padded))
            return std::nullopt;
        // Only n bytes are returned, but the cursor moves by the padded length: n = 5 yields five
        // bytes and advances by 8.
        const QByteArray result = m_data.mid(m_at, qsizetype(n));
        m_at += padded;
        return result;
    }

private:
    // A reference: the reader must not outlive the array it was given.
    const QByteArray &m_data;
    bool m_big;
    qsizetype m_at = 0;
};
} // namespace

PLXSettings::PLXSettings(QObject *parent)
    : QObject(parent)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    // Interned once here; read() does nothing while the selection atom is XCB_ATOM_NONE.
    m_selection = atom(connection, "_XSETTINGS_S0");
    m_property = atom(connection, "_XSETTINGS_SETTINGS");
    QCoreApplication::instance()->installNativeEventFilter(this);
    read();
}

PLXSettings::~PLXSettings()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void PLXSettings::read()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || m_selection == XCB_ATOM_NONE)
        return;
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, m_selection), nullptr);
    // A selection without an owner means no daemon runs; the settings then become empty.
    m_owner = owner ? owner->owner : 0;
    free(owner);
    QVariantMap settings;
    if (m_owner) {
        // Told of every change of the property (and of the daemon leaving).
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, m_owner, XCB_CW_EVENT_MASK, &mask);
        // XCB counts the length in 4-byte units; the property's own atom doubles as the requested
        // type.
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, m_owner, m_property, m_property, 0, 0x40000), nullptr);
        if (reply && reply->format == 8) {
            const QByteArray data(static_cast<const char *>(xcb_get_property_value(reply)),
                xcb_get_property_value_length(reply));
            // Malformed data yields an empty map rather than keeping the previous one.
            settings = parse(data).value_or(QVariantMap());
        }
        free(reply);
    }
    xcb_flush(connection);
    if (settings != m_settings) {
        m_settings = settings;
        Q_EMIT changed();
    }
}

bool PLXSettings::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // With no owner there is no window whose events matter.
    if (eventType != "xcb_generic_event_t" || !m_owner)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; masking it lets such events match too.
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
        if (property->window == m_owner && property->atom == m_property)
            read();
    } else if (type == XCB_DESTROY_NOTIFY) {
        const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
        if (destroyed->window == m_owner)
            read(); // a daemon that stops, or one that took over
    }
    // Always false, so Qt goes on to handle every event itself.
    return false;
}

std::optional<QVariantMap> PLXSettings::parse(const QByteArray &data)
{
    // Twelve bytes hold the header: byte order with padding, serial and setting count.
    if (data.size() < 12)
        return std::nullopt;
    // A non-zero first byte selects big-endian reading for the whole property.
    Reader in(data, data.at(0) != 0);
    in.skip(4); // byte order and padding
    in.card32(); // serial
    const std::optional<quint32> count = in.card32();
    if (!count)
        return std::nullopt;
    QVariantMap settings;
    for (quint32 i = 0; i < *count; ++i) {
        // A count larger than the data ends here once the bytes run out, instead of looping on.
        if (!in.has(4))
            return std::nullopt;
        const std::optional<quint16> typeAndPad = in.card16();
        const std::optional<quint16> nameLength = in.card16();
        if (!typeAndPad || !nameLength)
            return std::nullopt;
        const std::optional<QByteArray> name = in.bytes(*nameLength);
        // Only the presence of the serial is tested, so a serial of zero still passes.
        if (!name || !in.card32()) // last-change serial
            return std::nullopt;
        // The type is the first byte of the pair, whatever the byte order.
        const bool big = data.at(0) != 0;
        // Example: a string's type bytes 01 00 read little-endian as 0x0001, whose low byte is 1,
        // and big-endian as 0x0100, whose high byte is 1.
        const int kind = big ? (*typeAndPad >> 8) : (*typeAndPad & 0xff);
        const QString key = QString::fromUtf8(*name);
        switch (kind) {
        case 0: { // integer
            const std::optional<quint32> value = in.card32();
            if (!value)
                return std::nullopt;
            settings.insert(key, qint32(*value));
            break;
        }
        case 1: { // string
            const std::optional<quint32> length = in.card32();
            const std::optional<QByteArray> value = length ? in.bytes(*length) : std::nullopt;
            if (!value)
                return std::nullopt;
            settings.insert(key, QString::fromUtf8(*value));
            break;
        }
        case 2: { // colour, 16 bits a channel
            const auto r = in.card16(), g = in.card16(), b = in.card16(), a = in.card16();
            if (!r || !g || !b || !a)
                return std::nullopt;
            settings.insert(key, QColor::fromRgba64(*r, *g, *b, *a));
            break;
        }
        default:
            // An unknown type makes the whole property unreadable, since the length of its value
            // is not known.
            return std::nullopt;
        }
    }
    return settings;
}

std::optional<bool> PLXSettings::themeIsDark(const QVariantMap &settings)
{
    // The dark preference wins over any theme name; 0 or a missing key falls through to the name.
    if (settings.value(QStringLiteral("Gtk/ApplicationPreferDarkTheme")).toInt() == 1)
        return true;
    const QString theme = settings.value(QStringLiteral("Net/ThemeName")).toString();
    if (theme.isEmpty())
        return std::nullopt;
    // Example: "Arc-Dark" gives true, "Yaru" false.
    return theme.contains(QLatin1String("dark"), Qt::CaseInsensitive);
}

std::optional<bool> PLXSettings::gtkSettingsAreDark(const QByteArray &ini)
{
    QVariantMap settings;
    for (const QByteArray &rawLine : ini.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        // Comments, section headers and lines without '=' are skipped; keys from any section
        // count, and a later duplicate replaces an earlier one.
        if (line.startsWith('#') || line.startsWith('[') || equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QString value = QString::fromUtf8(line.mid(equals + 1).trimmed());
        if (key == "gtk-application-prefer-dark-theme") {
            // Example: "gtk-application-prefer-dark-theme = TRUE" gives 1; "0" or "yes" gives 0.
            const bool on = value == QLatin1String("1")
                || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            settings.insert(QStringLiteral("Gtk/ApplicationPreferDarkTheme"), on ? 1 : 0);
        } else if (key == "gtk-theme-name") {
            settings.insert(QStringLiteral("Net/ThemeName"), value);
        }
    }
    // The keys are stored under their XSETTINGS names so that themeIsDark applies the same rules.
    return themeIsDark(settings);
}

#include "moc_PLXSettings.cpp"
