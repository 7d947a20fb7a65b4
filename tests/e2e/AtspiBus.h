#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// The widgets of a session's programs as assistive technology reads them:
// AT-SPI over the session's accessibility bus. Programs expose themselves
// there when the bus runs and they are asked to
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for Qt).
class AtspiBus
{
public:
    struct Node
    {
        QString service;
        QString path;
    };

    // Asks the session bus for the accessibility bus (which starts it).
    explicit AtspiBus(const QString &sessionBusAddress);
    ~AtspiBus();
    bool isConnected() const { return m_connected; }

    QList<Node> applications() const;
    QList<Node> children(const Node &node) const;
    QString name(const Node &node) const;
    // Where it is on the screen, in the screen's pixels.
    std::optional<QRect> extents(const Node &node) const;
    // The first object of the named application with this accessible name,
    // depth first, and only among objects that are showing.
    std::optional<Node> find(const QString &application, const QString &name) const;
    // find() and extents() together; none when either fails.
    std::optional<QRect> extentsOf(const QString &application, const QString &name) const;

private:
    std::optional<Node> findBelow(const Node &node, const QString &name, int depth) const;
    bool isShowing(const Node &node) const;

    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_connected = false;
};
