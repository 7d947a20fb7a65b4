#pragma once

#include <QDBusConnection>
#include <QObject>
#include <memory>

// One Ampora per session: the first instance owns the bus name
// org.ampora.Ampora; a later one finds it taken, asks the first to come
// forward and leaves.
class PLSingleInstance : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *serviceName = "org.ampora.Ampora";
    static constexpr const char *objectPath = "/org/ampora/Ampora";

    explicit PLSingleInstance(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PLSingleInstance() override;

    // True when this process is the one instance (also when there is no
    // session bus to ask: then nothing can be shared anyway). False when
    // another instance runs; it has been asked to come forward.
    bool claim();

Q_SIGNALS:
    // A later start asked this instance to come forward.
    void activationRequested();

private:
    QDBusConnection m_bus;
    bool m_owns = false;
};
