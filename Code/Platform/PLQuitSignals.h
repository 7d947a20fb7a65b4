#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (logout, systemd stopping the session) and SIGINT (Ctrl+C in a
// terminal) end the event loop the normal way, so that the history store
// writes what it has queued and closes cleanly.
class PLQuitSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers; the object lives as long as `parent`.
    static PLQuitSignals *install(QObject *parent);
    ~PLQuitSignals() override;

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    explicit PLQuitSignals(QObject *parent);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
