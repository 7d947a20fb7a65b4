#include "PLOutputPipe.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

PLOutputPipe::PLOutputPipe(int fd, QObject *parent)
    : QObject(parent)
    , m_fd(fd)
{
    // A write to a closed pipe then fails with EPIPE instead of ending the
    // process by a signal, so the command exits with its own status.
    ::signal(SIGPIPE, SIG_IGN);
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        return;
    // The writing end of a pipe never has data to read; poll() reports it
    // with POLLERR (sockets: POLLHUP) once the reader closed its end. A
    // terminal or a file is never watched: a terminal could be readable.
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PLOutputPipe::checkReader);
}

PLOutputPipe::~PLOutputPipe() = default;

bool PLOutputPipe::write(const QByteArray &bytes)
{
    if (m_readerGone)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            markGone();
            return false;
        }
        done += n;
    }
    return true;
}

void PLOutputPipe::checkReader()
{
    pollfd p = {m_fd, 0, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)))
        markGone();
    else if (m_notifier)
        // Readable for another reason (a socket the reader wrote to): the
        // watch would fire without end; the next write tells instead.
        m_notifier->setEnabled(false);
}

void PLOutputPipe::markGone()
{
    if (m_readerGone)
        return;
    m_readerGone = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
    Q_EMIT readerGone();
}

#include "moc_PLOutputPipe.cpp"
