/*
 * Reads the AT-SPI accessibility tree over D-Bus so tests can locate a program's widgets on
 * screen. The constructor asks the session bus's org.a11y.Bus service for the accessibility bus
 * address and opens a private connection to it; if that fails, m_connected stays false and every
 * later call gets an error reply, which the methods turn into empty or absent results. Each query
 * is one blocking call with a 5 s timeout. find() lists the registry's applications, picks those
 * whose accessible name matches, and walks their subtrees depth first through findBelow(), which
 * prunes deep, crowded or non-showing branches.
 */
#include "AtspiBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QUuid>

namespace {
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString kComponent = QStringLiteral("org.a11y.atspi.Component");
// AT-SPI's state bits (AtspiStateType): showing is 25.
constexpr int kStateShowing = 25;
// Tables and lists list every cell; nothing worth finding is inside them.
constexpr int kMaxChildren = 60;
// Recursion limit for findBelow(); anything deeper than 16 levels below an application is never
// searched.
constexpr int kMaxDepth = 16;

// Blocking method call on the node's service and object path; a timeout or missing object comes
// back as an error message, not an exception.
QDBusMessage call(const QDBusConnection &bus, const AtspiBus::Node &node, const QString &interface,
    const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}
} // namespace

// m_bus starts as a connection built from an empty name, i.e. not connected, until the
// accessibility bus address is known.
AtspiBus::AtspiBus(const QString &sessionBusAddress)
    : m_connectionName(QStringLiteral("atspi-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_bus(QString())
{
    // A separate, uniquely named connection to the session bus, used only for the GetAddress call
    // and dropped afterwards.
    const QString sessionName = m_connectionName + QStringLiteral("-session");
    QString address;
    {
        QDBusConnection session = QDBusConnection::connectToBus(sessionBusAddress, sessionName);
        // The long 20 s timeout allows for GetAddress starting the accessibility bus before it can
        // answer.
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 20000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            address = reply.arguments().constFirst().toString();
    }
    // Disconnecting is done outside the block so the local QDBusConnection handle is already gone
    // when the named connection is released.
    QDBusConnection::disconnectFromBus(sessionName);
    if (address.isEmpty())
        return;
    // The connection is registered under m_connectionName, which the destructor uses to release
    // it.
    m_bus = QDBusConnection::connectToBus(address, m_connectionName);
    m_connected = m_bus.isConnected();
}

AtspiBus::~AtspiBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QList<AtspiBus::Node> AtspiBus::applications() const
{
    return children(
        {QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")});
}

// GetChildren returns an array of (service name, object path) structures; each one becomes a Node.
// An error reply or empty reply yields an empty list.
QList<AtspiBus::Node> AtspiBus::children(const Node &node) const
{
    QList<Node> result;
    const QDBusMessage reply = call(m_bus, node, kAccessible, QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    // The array arrives as a QDBusArgument and is read element by element with begin/end calls
    // that must stay paired.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        Node child;
        QDBusObjectPath path;
        list.beginStructure();
        // The path is read as QDBusObjectPath to match the reply's object-path type, then stored
        // as a plain string.
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        result << child;
    }
    list.endArray();
    return result;
}

// Reads the Name property through org.freedesktop.DBus.Properties.Get; the value comes wrapped in
// a QDBusVariant and is unwrapped to a string. Any error gives an empty string.
QString AtspiBus::name(const Node &node) const
{
    const QDBusMessage reply = call(m_bus, node, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

// GetState returns the state set as an array of 32-bit words. Bit n lives in word n / 32 at
// position n % 32: for showing (25) that is word 0, mask 1u << 25.
bool AtspiBus::isShowing(const Node &node) const
{
    const QDBusMessage reply = call(m_bus, node, kAccessible, QStringLiteral("GetState"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QDBusArgument states = reply.arguments().constFirst().value<QDBusArgument>();
    QList<uint> words;
    states.beginArray();
    while (!states.atEnd()) {
        uint word = 0;
        states >> word;
        words << word;
    }
    states.endArray();
    // Fewer words than needed, or an error reply, counts as not showing.
    return words.size() > kStateShowing / 32 && (words.at(kStateShowing / 32) & (1u << (kStateShowing % 32)));
}

std::optional<QRect> AtspiBus::extents(const Node &node) const
{
    // Coordinates relative to the screen (ATSPI_COORD_TYPE_SCREEN).
    const QDBusMessage reply = call(m_bus, node, kComponent, QStringLiteral("GetExtents"), {QVariant(0u)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The reply is an (x, y, width, height) structure of integers.
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    box.beginStructure();
    box >> x >> y >> w >> h;
    box.endStructure();
    return QRect(x, y, w, h);
}

// Every application with a matching name is tried in registry order; the first hit in any of them
// wins.
std::optional<AtspiBus::Node> AtspiBus::find(const QString &application, const QString &name) const
{
    for (const Node &app : applications())
        if (this->name(app) == application)
            if (const std::optional<Node> found = findBelow(app, name, 0))
                return found;
    return std::nullopt;
}

// Depth first: a child's own name is checked before its subtree is searched, and siblings are
// tried in the order GetChildren gave them.
std::optional<AtspiBus::Node> AtspiBus::findBelow(const Node &node, const QString &name, int depth) const
{
    if (depth > kMaxDepth)
        return std::nullopt;
    const QList<Node> below = children(node);
    // A node with more than 60 children is skipped whole, together with everything below it.
    if (below.size() > kMaxChildren)
        return std::nullopt;
    for (const Node &child : below) {
        // At depth 0 the application's direct children are searched whether or not they report
        // showing; deeper children must be showing, and a hidden one is pruned with its subtree.
        if (depth > 0 && !isShowing(child))
            continue;
        if (this->name(child) == name)
            return child;
        if (const std::optional<Node> found = findBelow(child, name, depth + 1))
            return found;
    }
    return std::nullopt;
}

// Absent when the object is not found or its extents call fails.
std::optional<QRect> AtspiBus::extentsOf(const QString &application, const QString &name) const
{
    const std::optional<Node> node = find(application, name);
    return node ? extents(*node) : std::nullopt;
}
