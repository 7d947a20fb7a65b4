#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

// Standard output of a command that keeps running beside its reader (a
// status bar reads its lines from a pipe). Writes whole lines unbuffered
// and tells when the reader is gone: at once when it closes the pipe, or
// at the latest on the next write. A closed pipe is the normal way for such
// a reader to say it no longer listens, so it never kills the process.
class PLOutputPipe : public QObject
{
    Q_OBJECT
public:
    explicit PLOutputPipe(int fd, QObject *parent = nullptr);
    ~PLOutputPipe() override;

    // False once the reader is gone.
    bool write(const QByteArray &bytes);
    bool isReaderGone() const { return m_readerGone; }

Q_SIGNALS:
    void readerGone();

private:
    void checkReader();
    void markGone();

    int m_fd;
    bool m_readerGone = false;
    QSocketNotifier *m_notifier = nullptr;
};
