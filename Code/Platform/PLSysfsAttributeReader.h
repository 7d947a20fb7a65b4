#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <sys/types.h>

// Reads single-value attribute files of the kernel's power_supply class.
// A file that is absent reads as absent. A file that is present but holds
// nothing usable (empty, not a number, negative, out of its range, not
// text, unreadable, not a regular file) also reads as absent, and is logged
// the first time it turns bad in each way, not on every read nor every time
// it flaps between good and bad.
//
// Nothing here can block: files are opened without waiting (a FIFO or a
// device in the folder would otherwise hold the caller for good), only
// regular files are read, and only their first kMaxBytes.
//
// A file read a second time is kept open and read again from offset 0, as
// sysfs allows: a reading every few seconds then costs a stat and a pread
// a file instead of an open, a read and a close. A file kept open is
// opened again when it went away: when its name leads to another file (a
// stand-in for sysfs replaced it), or sysfs answers ENODEV or ESTALE (the
// supply's folder was rebuilt: a battery taken out and put back).
class PLSysfsAttributeReader
{
public:
    PLSysfsAttributeReader() = default;
    ~PLSysfsAttributeReader();
    PLSysfsAttributeReader(const PLSysfsAttributeReader &) = delete;
    PLSysfsAttributeReader &operator=(const PLSysfsAttributeReader &) = delete;

    // Files kept open at most; reads beyond them open and close each time.
    static constexpr int kMaxOpenFiles = 64;
    enum class State { Ok, Empty, NotANumber, Negative, OutOfRange, Unreadable, NotAFile, NotText };

    // Kernel attributes of this class hold one short value.
    static constexpr int kMaxBytes = 256;

    // Control bytes and anything that is not UTF-8 as \xNN, so that a value
    // never breaks a log line.
    static QString escaped(const QByteArray &bytes);

    // `folder` is the supply's folder; log lines name the file by its last
    // two path parts ("BAT0/charge_now").
    std::optional<qint64> integer(const QByteArray &folder, const char *attribute, qint64 min, qint64 max);
    // The trimmed text, or a null string.
    QString text(const QByteArray &folder, const char *attribute);

    // The last state seen for folder/attribute (Ok when never read).
    State state(const QByteArray &folder, const char *attribute) const;

    // Closes the files kept open outside these folders (supplies that went).
    void keepFilesOf(const QList<QByteArray> &folders);
    int openFiles() const { return int(m_files.size()); }

private:
    enum class Raw { Absent, Unreadable, NotAFile, Read };
    struct OpenFile
    {
        int fd = -1;
        // The file the name led to when it was opened.
        dev_t device = 0;
        ino_t inode = 0;
    };
    enum class Kept { Read, Failed, Gone };

    Raw readRaw(const QByteArray &path, QByteArray &contents);
    Kept readKept(const QByteArray &path, const OpenFile &file, QByteArray &contents) const;
    void closeKept(const QByteArray &path);
    void note(const QByteArray &path, State state, const QByteArray &contents);

    QHash<QByteArray, State> m_states;
    QHash<QByteArray, quint8> m_logged; // the bad states already logged, one bit each
    QHash<QByteArray, OpenFile> m_files;
    QSet<QByteArray> m_readOnce;
};
