#include "PLQuitSignals.h"

#include "PLLogCategories.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only write to a descriptor; the event loop reads the
// other end.
int g_signalSockets[2] = {-1, -1};

extern "C" void forwardSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
}
} // namespace

PLQuitSignals *PLQuitSignals::install(QObject *parent)
{
    if (g_signalSockets[0] != -1)
        return nullptr;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSockets) != 0) {
        qCWarning(lcSystem).noquote()
            << QStringLiteral("Could not watch for quit signals; the history may lose its last snapshot "
                              "at logout");
        return nullptr;
    }
    auto *watcher = new PLQuitSignals(parent);
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    return watcher;
}

PLQuitSignals::PLQuitSignals(QObject *parent)
    : QObject(parent)
    , m_notifier(new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &PLQuitSignals::readSignal);
}

PLQuitSignals::~PLQuitSignals()
{
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    ::close(g_signalSockets[0]);
    ::close(g_signalSockets[1]);
    g_signalSockets[0] = g_signalSockets[1] = -1;
}

void PLQuitSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_signalSockets[1], &byte, 1) == 1) {
        Q_EMIT quitRequested(byte);
        // exit(), not quit(): a quit request first asks every window to close,
        // and a window that declines (the panel item never closes) would keep
        // the program running.
        if (QCoreApplication::instance())
            QCoreApplication::exit(0);
    }
}

#include "moc_PLQuitSignals.cpp"
