#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSize>
#include <QString>
#include <memory>

// The pieces of a desktop session that status item tests run against, each
// private to the test: a session bus, an X display, a tray, a
// StatusNotifierWatcher. Everything started here stops with its owner.
// Calls a method on the bus without blocking the event loop, so that
// objects of this very process can answer. Returns the reply (an error
// reply on failure or after the timeout).
QDBusMessage callAndWait(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs = 15000);
// A property through org.freedesktop.DBus.Properties.Get, the same way.
QVariant getProperty(const QDBusConnection &bus, const QString &service, const QString &path,
    const QString &interface, const QString &name);

class PrivateDisplay
{
public:
    explicit PrivateDisplay(const QSize &size = QSize(640, 200));
    ~PrivateDisplay();
    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; } // ":N"
    // A PNG of the whole screen, or an empty array.
    QByteArray screenshot() const;

private:
    QProcess m_server;
    QString m_display;
};

// A helper program run with the session's environment.
class SessionProcess
{
public:
    SessionProcess(const QString &program, const QStringList &arguments, const QStringList &environment);
    ~SessionProcess();
    // Waits for a line containing `marker` on standard output.
    bool waitForOutput(const QString &marker, int timeoutMs = 20000);
    bool waitForFinished(int timeoutMs = 20000);
    QProcess &process() { return m_process; }
    void kill();

private:
    QProcess m_process;
    QByteArray m_output;
};

// The stand-in watcher (tests/e2e/StatusNotifierWatcherStandIn.py) on a bus.
std::unique_ptr<SessionProcess> startWatcher(
    const PrivateBus &bus, bool showsLabels, const QStringList &moreArguments = {});
// The stand-in watcher run under another process name (the panel is told
// apart by the name of the process that owns the watcher).
std::unique_ptr<SessionProcess> startWatcherNamed(const PrivateBus &bus, const QString &processName);
// True when the interpreter and the modules the stand-in needs exist.
bool watcherStandInAvailable();
