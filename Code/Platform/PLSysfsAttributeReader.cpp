/*
 * Reads power-supply attributes, single numbers or short texts, from sysfs-style files and logs
 * each way an attribute is broken once. readRaw opens the path, checks that it is a regular file
 * and reads up to kMaxBytes from offset 0. A path read a second time keeps its descriptor open, up
 * to kMaxOpenFiles, and later reads pread on it after checking device and inode against the name.
 * integer and text turn the raw bytes into a checked value or nothing, and note records each
 * path's latest state for state() and the log; keepFilesOf closes descriptors of folders no longer
 * listed.
 */
#include "PLSysfsAttributeReader.h"

#include "PLLogCategories.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reserves room for the folder plus a typical attribute name, so one allocation usually suffices.
QByteArray joinPath(const QByteArray &folder, const char *attribute)
{
    QByteArray path;
    path.reserve(folder.size() + 32);
    path.append(folder).append('/').append(attribute);
    return path;
}

// "BAT0/charge_now" reads better in a log line than the whole path.
QString shortName(const QByteArray &path)
{
    // Keeps the last two path parts: for a/b/BAT0/charge_now, last is the final slash and previous
    // is the one before BAT0, so mid gives BAT0/charge_now. With fewer than two slashes, previous
    // is -1 and the whole path is kept.
    const qsizetype last = path.lastIndexOf('/');
    const qsizetype previous = last > 0 ? path.lastIndexOf('/', last - 1) : -1;
    return PLSysfsAttributeReader::escaped(path.mid(previous + 1));
}

QString describe(PLSysfsAttributeReader::State state)
{
    switch (state) {
    case PLSysfsAttributeReader::State::Ok:
        return QStringLiteral("fine");
    case PLSysfsAttributeReader::State::Empty:
        return QStringLiteral("empty");
    case PLSysfsAttributeReader::State::NotANumber:
        return QStringLiteral("not a number");
    case PLSysfsAttributeReader::State::Negative:
        return QStringLiteral("negative");
    case PLSysfsAttributeReader::State::OutOfRange:
        return QStringLiteral("out of range");
    case PLSysfsAttributeReader::State::Unreadable:
        return QStringLiteral("unreadable");
    case PLSysfsAttributeReader::State::NotAFile:
        return QStringLiteral("not a regular file");
    case PLSysfsAttributeReader::State::NotText:
        return QStringLiteral("not text");
    }
    // Reached only for a value outside the listed states.
    return {};
}
} // namespace

PLSysfsAttributeReader::~PLSysfsAttributeReader()
{
    // m_files owns its descriptors, so every one still kept is closed here.
    for (const OpenFile &file : std::as_const(m_files))
        ::close(file.fd);
}

PLSysfsAttributeReader::Kept PLSysfsAttributeReader::readKept(
    const QByteArray &path, const OpenFile &file, QByteArray &contents) const
{
    // A look at the name costs no descriptor, and catches a file replaced
    // under it: sysfs itself rewrites its files in place, but stand-ins for
    // it (umockdev, a test's folder) replace them.
    struct stat info;
    // A failed stat, or a name that now leads to another device or inode, means the kept
    // descriptor is stale.
    if (::stat(path.constData(), &info) != 0 || info.st_dev != file.device || info.st_ino != file.inode)
        return Kept::Gone;
    // At most kMaxBytes are read, so longer contents are cut.
    char buffer[kMaxBytes];
    ssize_t n;
    do
        n = ::pread(file.fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == ENODEV || errno == ESTALE || errno == ENOENT ? Kept::Gone : Kept::Failed;
    // trimmed drops the trailing newline of sysfs values and any surrounding whitespace.
    contents = QByteArray(buffer, qsizetype(n)).trimmed();
    return Kept::Read;
}

void PLSysfsAttributeReader::closeKept(const QByteArray &path)
{
    const auto it = m_files.constFind(path);
    if (it == m_files.cend())
        return;
    ::close(it->fd);
    m_files.erase(it);
}

void PLSysfsAttributeReader::keepFilesOf(const QList<QByteArray> &folders)
{
    for (auto it = m_files.begin(); it != m_files.end();) {
        // The folder is the key up to its last slash, so .../BAT0/charge_now is kept only while
        // .../BAT0 is listed exactly.
        const QByteArray folder = it.key().left(it.key().lastIndexOf('/'));
        if (folders.contains(folder)) {
            ++it;
            continue;
        }
        ::close(it->fd);
        // erase returns the next iterator, which keeps the loop valid while it removes entries.
        it = m_files.erase(it);
    }
}

PLSysfsAttributeReader::Raw PLSysfsAttributeReader::readRaw(const QByteArray &path, QByteArray &contents)
{
    // A kept descriptor is tried first; on Gone the code falls through to opening the name anew.
    if (const auto it = m_files.constFind(path); it != m_files.cend()) {
        switch (readKept(path, *it, contents)) {
        case Kept::Read:
            return Raw::Read;
        case Kept::Failed:
            // A descriptor that fails to read is dropped, so the next call opens the file fresh.
            closeKept(path);
            return Raw::Unreadable;
        case Kept::Gone:
            // The supply's folder was rebuilt: whatever the name leads to now.
            closeKept(path);
            break;
        }
    }

    // O_NONBLOCK keeps a FIFO or device at this name from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; O_CLOEXEC keeps the descriptor out of started
    // programs.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // ENOENT or ENOTDIR alone do not prove the attribute is absent: lstat tells a dangling
        // link apart from no entry at all.
        if (errno == ENOENT || errno == ENOTDIR) {
            // A dangling link is a broken attribute, not a missing one.
            struct stat info;
            if (::lstat(path.constData(), &info) == 0)
                return Raw::Unreadable;
            return Raw::Absent;
        }
        return Raw::Unreadable;
    }
    struct stat info;
    // Opening a directory read-only succeeds, so fstat is what rejects it.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return Raw::Unreadable;
    }
    // Sockets, FIFOs and devices get their own NotAFile state.
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Raw::NotAFile;
    }
    char buffer[kMaxBytes];
    ssize_t n;
    do
        n = ::pread(fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        ::close(fd);
        return Raw::Unreadable;
    }
    contents = QByteArray(buffer, qsizetype(n)).trimmed();

    // A file read once (a one-off status) is not worth a descriptor; one
    // read again will be read again and again.
    const bool again = m_readOnce.contains(path);
    if (!again)
        m_readOnce.insert(path);
    // At kMaxOpenFiles kept descriptors, further files are opened and closed on every read.
    if (!again || m_files.size() >= kMaxOpenFiles) {
        ::close(fd);
        return Raw::Read;
    }
    OpenFile file;
    file.fd = fd;
    // Device and inode are kept so readKept can tell when the name leads to a different file.
    file.device = info.st_dev;
    file.inode = info.st_ino;
    m_files.insert(path, file);
    return Raw::Read;
}

void PLSysfsAttributeReader::note(const QByteArray &path, State state, const QByteArray &contents)
{
    // A path seen for the first time and fine records nothing; a first problem enters it as Ok, so
    // the change below is noticed.
    auto it = m_states.find(path);
    if (it == m_states.end()) {
        if (state == State::Ok)
            return;
        it = m_states.insert(path, State::Ok);
    }
    // Only changes of state are handled: a repeated state is silent, and a return to Ok is stored
    // without a log line.
    if (it.value() == state)
        return;
    it.value() = state;
    if (state == State::Ok)
        return;
    // A gauge that fails every few reads would otherwise write a line each
    // time: each way an attribute breaks is worth telling once.
    quint8 &logged = m_logged[path];
    // One bit per state in a byte, so State values must stay below 8; a state with value 3 sets
    // bit 0x08.
    const quint8 bit = quint8(1u << int(state));
    if (logged & bit)
        return;
    logged |= bit;
    QString line
        = QStringLiteral("Ignoring power supply attribute %1: %2").arg(shortName(path), describe(state));
    // Only states caused by the contents quote them, cut to 40 bytes and escaped.
    if (state == State::NotANumber || state == State::Negative || state == State::OutOfRange
        || state == State::NotText)
        line += QStringLiteral(" (\"%1\")").arg(escaped(contents.left(40)));
    qCWarning(lcBattery).noquote() << line;
}

std::optional<qint64> PLSysfsAttributeReader::integer(
    const QByteArray &folder, const char *attribute, qint64 min, qint64 max)
{
    const QByteArray path = joinPath(folder, attribute);
    QByteArray contents;
    switch (readRaw(path, contents)) {
    case Raw::Absent:
        // A missing attribute is normal, so it resets the state to Ok instead of being logged.
        note(path, State::Ok, {});
        return std::nullopt;
    case Raw::Unreadable:
        note(path, State::Unreadable, {});
        return std::nullopt;
    case Raw::NotAFile:
        note(path, State::NotAFile, {});
        return std::nullopt;
    case Raw::Read:
        break;
    }
    if (contents.isEmpty()) {
        note(path, State::Empty, contents);
        return std::nullopt;
    }
    // errno is cleared first because strtoll sets it only on overflow; ERANGE below then surely
    // comes from this call.
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(contents.constData(), &end, 10);
    // The whole contents must be the number: in "12abc" parsing stops at a, end falls short, and
    // the state is NotANumber.
    if (end != contents.constData() + contents.size()) {
        note(path, State::NotANumber, contents);
        return std::nullopt;
    }
    // Negative is reported only when the range excludes negatives: with min 0, "-5" is Negative,
    // while with a negative min a value below it is OutOfRange.
    if (errno != ERANGE && value < 0 && min >= 0) {
        note(path, State::Negative, contents);
        return std::nullopt;
    }
    // On overflow strtoll returns LLONG_MIN or LLONG_MAX with ERANGE; with max 100, "250" is
    // OutOfRange.
    if (errno == ERANGE || value < min || value > max) {
        note(path, State::OutOfRange, contents);
        return std::nullopt;
    }
    note(path, State::Ok, contents);
    return qint64(value);
}

QString PLSysfsAttributeReader::text(const QByteArray &folder, const char *attribute)
{
    const QByteArray path = joinPath(folder, attribute);
    QByteArray contents;
    switch (readRaw(path, contents)) {
    case Raw::Absent:
        note(path, State::Ok, {});
        return {};
    case Raw::Unreadable:
        note(path, State::Unreadable, {});
        return {};
    case Raw::NotAFile:
        note(path, State::NotAFile, {});
        return {};
    case Raw::Read:
        break;
    }
    if (contents.isEmpty()) {
        note(path, State::Empty, contents);
        return {};
    }
    // Texts end up on screen, in the log and in the history: a value with
    // control bytes or broken UTF-8 is a broken attribute, not a text.
    const QString text = QString::fromUtf8(contents);
    // fromUtf8 replaces invalid UTF-8, so re-encoding no longer matches the bytes; control or
    // format characters such as a tab or a zero-width joiner also fail.
    const bool printable = text.toUtf8() == contents && std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
    if (!printable) {
        note(path, State::NotText, contents);
        return {};
    }
    note(path, State::Ok, contents);
    return text;
}

QString PLSysfsAttributeReader::escaped(const QByteArray &bytes)
{
    QString result;
    result.reserve(bytes.size());
    // Each byte ends up either as itself, inside a printable UTF-8 character, or as \xNN.
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            result += QLatin1Char(char(byte));
            ++i;
            continue;
        }
        // A whole UTF-8 sequence of a printable character stays as it is.
        const int length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 1;
        if (length > 1 && i + length <= bytes.size()) {
            const QByteArray sequence = bytes.mid(i, length);
            const QString decoded = QString::fromUtf8(sequence);
            // The round trip rejects overlong or broken sequences, and a size of at most 2 allows
            // one character stored as a surrogate pair. Bytes c3 a9 stay as é, while c2 85 decode
            // to a control character and come out as \xc2\x85.
            if (decoded.toUtf8() == sequence && decoded.size() <= 2
                && QChar::category(decoded.toUcs4().value(0)) != QChar::Other_Control
                && QChar::category(decoded.toUcs4().value(0)) != QChar::Other_Format) {
                result += decoded;
                i += length;
                continue;
            }
        }
        // Two lowercase hex digits, zero-padded, so byte 0x07 gives \x07.
        result += QStringLiteral("\\x%1").arg(uint(byte), 2, 16, QLatin1Char('0'));
        ++i;
    }
    return result;
}

PLSysfsAttributeReader::State PLSysfsAttributeReader::state(
    const QByteArray &folder, const char *attribute) const
{
    // Paths never read, or only ever fine, report Ok.
    return m_states.value(joinPath(folder, attribute), State::Ok);
}
