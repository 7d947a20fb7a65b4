#include "PLSysfsAttributeReader.h"

#include "PLSystemLog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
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
    const qsizetype last = path.lastIndexOf('/');
    const qsizetype previous = last > 0 ? path.lastIndexOf('/', last - 1) : -1;
    return QString::fromLocal8Bit(path.mid(previous + 1));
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
    }
    return {};
}
} // namespace

PLSysfsAttributeReader::Raw PLSysfsAttributeReader::readRaw(
    const QByteArray &path, QByteArray &contents) const
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // A dangling link is a broken attribute, not a missing one.
            struct stat info;
            if (::lstat(path.constData(), &info) == 0)
                return Raw::Unreadable;
            return Raw::Absent;
        }
        return Raw::Unreadable;
    }
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n < 0)
        return Raw::Unreadable;
    contents = QByteArray(buffer, qsizetype(n)).trimmed();
    return Raw::Read;
}

void PLSysfsAttributeReader::note(const QByteArray &path, State state, const QByteArray &contents)
{
    auto it = m_states.find(path);
    if (it == m_states.end()) {
        if (state == State::Ok)
            return;
        it = m_states.insert(path, State::Ok);
    }
    if (it.value() == state)
        return;
    it.value() = state;
    if (state == State::Ok)
        return;
    // A gauge that fails every few reads would otherwise write a line each
    // time: each way an attribute breaks is worth telling once.
    quint8 &logged = m_logged[path];
    const quint8 bit = quint8(1u << int(state));
    if (logged & bit)
        return;
    logged |= bit;
    QString line = QStringLiteral("DEBUG: Ignoring power supply attribute %1: %2")
                       .arg(shortName(path), describe(state));
    if (state == State::NotANumber || state == State::Negative || state == State::OutOfRange)
        line += QStringLiteral(" (\"%1\")").arg(QString::fromLocal8Bit(contents.left(40)));
    mw_log(line);
}

std::optional<qint64> PLSysfsAttributeReader::integer(
    const QByteArray &folder, const char *attribute, qint64 min, qint64 max)
{
    const QByteArray path = joinPath(folder, attribute);
    QByteArray contents;
    switch (readRaw(path, contents)) {
    case Raw::Absent:
        note(path, State::Ok, {});
        return std::nullopt;
    case Raw::Unreadable:
        note(path, State::Unreadable, {});
        return std::nullopt;
    case Raw::Read:
        break;
    }
    if (contents.isEmpty()) {
        note(path, State::Empty, contents);
        return std::nullopt;
    }
    errno = 0;
    char *end = nullptr;
    const long long value = std::strtoll(contents.constData(), &end, 10);
    if (end != contents.constData() + contents.size()) {
        note(path, State::NotANumber, contents);
        return std::nullopt;
    }
    if (errno != ERANGE && value < 0 && min >= 0) {
        note(path, State::Negative, contents);
        return std::nullopt;
    }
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
    case Raw::Read:
        break;
    }
    if (contents.isEmpty()) {
        note(path, State::Empty, contents);
        return {};
    }
    note(path, State::Ok, contents);
    return QString::fromUtf8(contents);
}

PLSysfsAttributeReader::State PLSysfsAttributeReader::state(
    const QByteArray &folder, const char *attribute) const
{
    return m_states.value(joinPath(folder, attribute), State::Ok);
}
