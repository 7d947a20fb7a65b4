#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class FakeSettingsPortalAdaptor;
class PrivateBus;

// The desktop's settings portal on a test's private bus, reduced to the
// colour scheme (org.freedesktop.appearance color-scheme: 0 no preference,
// 1 dark, 2 light). It answers ReadOne, and Read as older portals do, and
// announces changes as a desktop does.
class FakeSettingsPortal : public QObject
{
public:
    FakeSettingsPortal(const PrivateBus &bus, uint scheme);
    ~FakeSettingsPortal() override;

    uint scheme() const;
    // Keeps the scheme and announces it.
    void setScheme(uint scheme);
    // Announces a setting without keeping it, as a desktop announces its
    // other settings.
    void announce(const QString &nameSpace, uint scheme);
    // A portal older than ReadOne answers it with UnknownMethod.
    void setKnowsReadOne(bool knows);

private:
    QDBusConnection m_connection;
    FakeSettingsPortalAdaptor *m_adaptor;
};
