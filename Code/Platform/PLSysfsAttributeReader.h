#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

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
class PLSysfsAttributeReader
{
public:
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

private:
    enum class Raw { Absent, Unreadable, NotAFile, Read };
    Raw readRaw(const QByteArray &path, QByteArray &contents) const;
    void note(const QByteArray &path, State state, const QByteArray &contents);

    QHash<QByteArray, State> m_states;
    QHash<QByteArray, quint8> m_logged; // the bad states already logged, one bit each
};
