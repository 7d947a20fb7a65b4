#pragma once

#include <QDBusAbstractAdaptor>

class PLSingleInstance;

// org.ampora.Ampora: what a second start asks of the running instance.
class PLSingleInstanceAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ampora.Ampora")

public:
    explicit PLSingleInstanceAdaptor(PLSingleInstance *instance);

public Q_SLOTS:
    Q_NOREPLY void Activate();

private:
    PLSingleInstance *m_instance;
};
