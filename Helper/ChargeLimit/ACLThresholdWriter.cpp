/*
 * Sets a battery's charge thresholds through its charge_control attribute files for a command-line
 * helper. parse turns BATTERY END [START] into a Request. write checks the name and opens the
 * battery's folder under kClassFolder. It confirms the entry is the computer's own battery with an
 * end threshold, lets ordered clamp the values, and writes them in an order the kernel accepts.
 * Every failure leaves a message and an Outcome, and success leaves a one-line summary.
 */
#include "ACLThresholdWriter.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char *kEndFile = "charge_control_end_threshold";
constexpr const char *kStartFile = "charge_control_start_threshold";
// The longest battery name isPlainName accepts.
constexpr size_t kLongestName = 64;

// A descriptor that closes itself.
class Descriptor
{
public:
    // Owns one descriptor. A value of -1, as from a failed open, means there is nothing to close.
    // Copies are deleted, so each descriptor is closed once.
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

std::optional<int> percentFrom(const char *text)
{
    if (!text || !*text)
        return std::nullopt;
    int value = 0;
    const char *end = text + std::strlen(text);
    // from_chars must consume the whole string. "80" passes, while "80%", " 80" and "+80" fail,
    // and so does any value outside 0-100.
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > 100)
        return std::nullopt;
    return value;
}

enum class Read { Ok, Absent, Refused };

// One short attribute of the battery's folder, never through a link, only
// from a regular file; the trailing newline dropped.
Read readAttribute(int folder, const char *name, std::string &text)
{
    // O_NOFOLLOW refuses a link as the last component, and O_NONBLOCK keeps the open from waiting
    // on a special file. fstat then rejects anything that is not a regular file.
    Descriptor fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isOpen())
        return errno == ENOENT ? Read::Absent : Read::Refused;
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return Read::Refused;
    char buffer[128];
    // One read of at most 127 bytes, so only the start of a longer file is seen.
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer - 1);
    if (count < 0)
        return Read::Refused;
    text.assign(buffer, size_t(count));
    // Stripping trailing newlines and spaces lets "Battery\n" compare equal to "Battery" and lets
    // "80\n" parse.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return Read::Ok;
}

std::string errorText(int error)
{
    return std::strerror(error);
}
} // namespace

std::optional<ACLThresholdWriter::Request> ACLThresholdWriter::parse(
    int argc, const char *const *argv, std::string &error)
{
    // argv[0] is the program, so 3 or 4 entries mean BATTERY END or BATTERY END START.
    if (argc < 3 || argc > 4) {
        error = "usage: ampora-charge-limit BATTERY END [START] (END and START in percent, 0-100)";
        return std::nullopt;
    }
    Request request;
    request.battery = argv[1];
    const std::optional<int> end = percentFrom(argv[2]);
    if (!end) {
        error = std::string("not a percentage from 0 to 100: ") + argv[2];
        return std::nullopt;
    }
    request.end = *end;
    if (argc == 4) {
        request.start = percentFrom(argv[3]);
        if (!request.start) {
            error = std::string("not a percentage from 0 to 100: ") + argv[3];
            return std::nullopt;
        }
    }
    return request;
}

// Rejects empty, overlong and leading-dot names, any "..", and every character outside letters,
// digits, '_', '-', '.' and ':'. Since '/' is excluded, a name can only denote one entry directly
// in the class folder.
bool ACLThresholdWriter::isPlainName(const std::string &name)
{
    if (name.empty() || name.size() > kLongestName || name.front() == '.'
        || name.find("..") != std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == '.' || c == ':';
    });
}

ACLThresholdWriter::Request ACLThresholdWriter::ordered(Request request, std::optional<int> currentStart)
{
    // The end is clamped to kLowestEnd..kHighestEnd, then the start to 0..end-1. If 60 lies in
    // that range, asking for end 60 with no start while 75 is current gives start 59.
    request.end = std::clamp(request.end, kLowestEnd, kHighestEnd);
    // The kernel takes no start at or above the end: one left from an
    // earlier, higher limit comes down with it.
    if (!request.start && currentStart && *currentStart >= request.end)
        request.start = currentStart;
    if (request.start)
        request.start = std::clamp(*request.start, 0, request.end - 1);
    return request;
}

ACLThresholdWriter::Outcome ACLThresholdWriter::write(const Request &asked, std::string &message)
{
    if (!isPlainName(asked.battery)) {
        message = "not a battery name: " + asked.battery;
        return Outcome::NoSuchBattery;
    }
    Descriptor classFolder(::open(kClassFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!classFolder.isOpen()) {
        message = std::string("cannot open ") + kClassFolder + ": " + errorText(errno);
        return Outcome::NoSuchBattery;
    }
    // The entry itself is the kernel's link into the device tree; what it
    // holds is read and written without following any further link.
    Descriptor folder(::openat(classFolder.get(), asked.battery.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        message = "no power supply named " + asked.battery;
        return Outcome::NoSuchBattery;
    }
    std::string type, scope;
    // A missing or unreadable type counts the same as a wrong type.
    if (readAttribute(folder.get(), "type", type) != Read::Ok || type != "Battery") {
        message = asked.battery + " is not a battery";
        return Outcome::NoSuchBattery;
    }
    // Most laptop batteries show no scope at all; a mouse or headset says Device.
    const Read scopeRead = readAttribute(folder.get(), "scope", scope);
    // An absent scope is accepted. A readable scope must be exactly System.
    if (scopeRead == Read::Refused || (scopeRead == Read::Ok && scope != "System")) {
        message = asked.battery + " is not the computer's own battery";
        return Outcome::NoSuchBattery;
    }

    std::string endText, startText;
    const Read endRead = readAttribute(folder.get(), kEndFile, endText);
    // Only a missing end file means unsupported. An unreadable one goes on, which leaves
    // currentEnd empty.
    if (endRead == Read::Absent) {
        message = asked.battery + " has no charge limit that can be set";
        return Outcome::Unsupported;
    }
    // The start file counts only if it could be read. A start that was asked for but has no file
    // stops here, before anything is written.
    const bool hasStart = readAttribute(folder.get(), kStartFile, startText) == Read::Ok;
    if (!hasStart && asked.start) {
        message = asked.battery + " has no start threshold";
        return Outcome::Unsupported;
    }
    // ordered gets the current start only when it parses, so that a start left above the new end
    // can be lowered with it.
    const Request request = ordered(asked, hasStart ? percentFrom(startText.c_str()) : std::nullopt);
    const std::optional<int> currentEnd = percentFrom(endText.c_str());

    auto put = [&](const char *file, int value) {
        // Each attribute is written through a fresh descriptor with O_TRUNC. As in reading, links
        // and non-regular files are refused.
        Descriptor fd(::openat(folder.get(), file, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.isOpen()) {
            message = asked.battery + "/" + file + ": " + errorText(errno);
            return false;
        }
        struct stat info
        {
        };
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            message = asked.battery + "/" + file + " is not an attribute file";
            return false;
        }
        const std::string text = std::to_string(value) + "\n";
        // Anything short of writing the whole value and its newline counts as a refusal.
        if (::write(fd.get(), text.data(), text.size()) != ssize_t(text.size())) {
            message = "the kernel refused " + std::to_string(value) + " for " + asked.battery + "/" + file
                + ": " + errorText(errno);
            return false;
        }
        return true;
    };
    // The kernel checks each value against the other one in force: a start
    // above the present end waits for the new end, a lower end for the new start.
    const bool endFirst = request.start && currentEnd && *request.start >= *currentEnd;
    bool written = true;
    if (endFirst)
        written = put(kEndFile, request.end) && put(kStartFile, *request.start);
    else
        written = (!request.start || put(kStartFile, *request.start)) && put(kEndFile, request.end);
    if (!written)
        return Outcome::WriteFailed;

    message = asked.battery + ": "
        + (request.end >= kHighestEnd ? std::string("no charge limit")
                                      : "charges up to " + std::to_string(request.end) + "%");
    if (request.start)
        message += ", starts below " + std::to_string(*request.start) + "%";
    return Outcome::Written;
}
