#pragma once

#include "PrivateBus.h"

#include <QDBusConnection>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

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

// Xvfb on a display number it picks itself (-displayfd), so that test
// programs run side by side never share a display.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(const QSize &size = QSize(640, 200));
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;
    bool isRunning() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; } // ":N"
    // A PNG of the whole screen, or an empty array.
    QByteArray screenshot() const;

private:
    QProcess m_server;
    QString m_display;
};

// The window manager on `display` has taken the screen over: it has set the
// work area. (It names itself on the root window before that, and a window
// mapped in between can stay unmapped for good.)
bool windowManagerManages(const QString &display);
// xdotool on `display`; what it printed, trimmed.
QString xdotoolOn(const QString &display, const QStringList &arguments);
// A window of the process is mapped on `display`.
bool hasMappedWindow(const QString &display, qint64 pid);

// Where two pictures differ inside `area`, or a null rectangle.
QRect differenceIn(const QImage &a, const QImage &b, const QRect &area);
// Waits until nothing in `area` of the display has changed for `quietMs`,
// and answers the picture of the whole screen then (a null image after
// `timeoutMs`).
QImage waitForStill(const PrivateDisplay &display, const QRect &area, int quietMs, int timeoutMs);

// An object of the session's accessible tree, as assistive technology reads
// it (tests/e2e/AccessibleTree.py).
struct AccessibleObject
{
    QString name;
    QString description;
    QString role;
    QStringList states;
    // On the screen.
    QRect rect;
    std::optional<double> value;
    bool has(const QString &state) const { return states.contains(state); }
};

// The accessible tree of a session (its display and bus in `environment`),
// read and worked as assistive technology does, through AT-SPI
// (tests/e2e/AccessibleTree.py). Programs join it when started with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
class AccessibleTree
{
public:
    explicit AccessibleTree(const QStringList &environment);

    // The shown objects with this name (or description) and role; any name
    // when `name` is empty.
    QList<AccessibleObject> objects(const QString &name, const QString &role = {}) const;
    std::optional<AccessibleObject> waitFor(const QString &name, const QString &role, int timeoutMs) const;
    // Does the object's own action, as a screen reader's "activate" does.
    ::testing::AssertionResult press(const QString &name, const QString &role, int timeoutMs) const;
    // Gives the object the keyboard focus.
    ::testing::AssertionResult focus(const QString &name, const QString &role, int timeoutMs) const;
    // The shown tree as text, for a failing test's message.
    QString dump() const;

private:
    QString run(const QStringList &arguments, int *exitCode) const;

    QStringList m_environment;
};

class SessionProcess;

// Follows the menus that show in a session (AccessibleTree.py watch):
// toolkits leave popup menus out of the tree below their application and
// only announce them. Start it before the programs whose menus it follows.
class MenuWatcher
{
public:
    explicit MenuWatcher(const QStringList &environment);
    ~MenuWatcher();
    bool isRunning() const;
    // The items of the menu shown last, while it shows.
    QList<AccessibleObject> shownItems();
    // The items of a menu, once one shows and is drawn over `before` (the
    // screen before the menu was asked for); an empty list after the timeout.
    QList<AccessibleObject> waitForMenu(const PrivateDisplay &display, const QImage &before, int timeoutMs);
    // The shown menu's item named `name`; a failure names the items it has.
    ::testing::AssertionResult findItem(const QString &name, AccessibleObject *item);

private:
    std::unique_ptr<SessionProcess> m_process;
};

// A helper program run with the session's environment. While it lives, a
// failing assertion saves what it wrote to its standard error beside the
// test's output (see FailureRecord).
class SessionProcess
{
public:
    SessionProcess(const QString &program, const QStringList &arguments, const QStringList &environment);
    ~SessionProcess();
    SessionProcess(const SessionProcess &) = delete;
    SessionProcess &operator=(const SessionProcess &) = delete;
    // The program's name, for the files a failure leaves.
    QString name() const { return m_name; }
    // What the program wrote to its standard error so far, without taking
    // it from a test that reads it later.
    QByteArray errorsSoFar();
    // Waits for a line containing `marker` on standard output.
    bool waitForOutput(const QString &marker, int timeoutMs = 20000);
    // The standard output read so far by waitForOutput().
    QByteArray output() const { return m_output; }
    bool waitForFinished(int timeoutMs = 20000);
    QProcess &process() { return m_process; }
    void kill();

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_name;
};

// What a failing end-to-end step leaves for whoever reads the failure:
// each failed assertion saves a screenshot of every live private display
// and the standard error of every live session program next to the test's
// output (the working folder), named after the test, and names the files in
// the test's output. The displays and programs above register themselves.
namespace FailureRecord {
void add(const PrivateDisplay *display);
void remove(const PrivateDisplay *display);
void add(SessionProcess *process);
void remove(SessionProcess *process);
// Saves the screenshots and logs now, with `what` in their names; the
// paths written.
QStringList save(const QString &what);
} // namespace FailureRecord

// The stand-in watcher (tests/e2e/StatusNotifierWatcherStandIn.py) on a bus.
std::unique_ptr<SessionProcess> startWatcher(
    const PrivateBus &bus, bool showsLabels, const QStringList &moreArguments = {});
// The stand-in watcher run under another process name (the panel is told
// apart by the name of the process that owns the watcher).
std::unique_ptr<SessionProcess> startWatcherNamed(const PrivateBus &bus, const QString &processName);
// True when the interpreter and the modules the stand-in needs exist.
bool watcherStandInAvailable();
