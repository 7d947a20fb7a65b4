// A power_supply folder written from the fuzz input, read the way the app
// and `--status` read it: listed, read whole, re-read for its moving values,
// mapped to the model's descriptions and given a time-remaining estimate.
//
// The input is text, one attribute a line:
//     BAT0/capacity=57
//     BAT0/status=Discharging
// "\n" in a value stands for a line break and "\xNN" for any byte; a value "@fifo", "@dir",
// "@dangling", "@devzero", "@huge" or "@unreadable" makes a FIFO, a folder, a link to nowhere, a
// link to /dev/zero, a 1 GB file (sparse) or a file of mode 000 instead of a plain file.
// A line "--" ends the first look: the lines after it change the folder and
// the same reader looks again, as the running app does.

#include "FuzzCheck.h"
#include "PLPowerSourceMapper.h"
#include "PLPowerSourcesOnce.h"
#include "PLPowerSupplyScanner.h"
#include "PLSystemLog.h"
#include "PLTimeRemainingEstimator.h"

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
fs::path g_root;
QStringList g_logLines;

constexpr size_t kMaxLines = 64;
constexpr size_t kMaxNameLength = 32;

bool isName(std::string_view name, bool isSupply)
{
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.')
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || (isSupply && ((c >= 'A' && c <= 'Z') || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    return true;
}

std::string unescaped(std::string_view value)
{
    std::string result;
    result.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(value[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(value[i + 3]))) {
            result += char(std::stoi(std::string(value.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            result += value[i];
        }
    }
    return result;
}

void writeAttribute(std::string_view line)
{
    const size_t slash = line.find('/');
    const size_t equals = line.find('=');
    if (slash == std::string_view::npos || equals == std::string_view::npos || equals < slash)
        return;
    const std::string_view supply = line.substr(0, slash);
    const std::string_view attribute = line.substr(slash + 1, equals - slash - 1);
    if (!isName(supply, true) || !isName(attribute, false))
        return;
    const std::string_view value = line.substr(equals + 1);
    const fs::path folder = g_root / std::string(supply);
    std::error_code error;
    fs::create_directory(folder, error);
    if (!fs::is_directory(folder, error))
        return;
    const fs::path path = folder / std::string(attribute);
    fs::remove_all(path, error);
    if (value == "@fifo") {
        ::mkfifo(path.c_str(), 0600);
    } else if (value == "@dir") {
        fs::create_directory(path, error);
    } else if (value == "@dangling") {
        fs::create_symlink(folder / "nowhere", path, error);
    } else if (value == "@devzero") {
        fs::create_symlink("/dev/zero", path, error);
    } else if (value == "@huge") {
        std::ofstream(path, std::ios::binary) << "57";
        fs::resize_file(path, std::uintmax_t(1) << 30, error);
    } else if (value == "@unreadable") {
        std::ofstream(path, std::ios::binary) << "57";
        fs::permissions(path, fs::perms::none, error);
    } else {
        std::ofstream(path, std::ios::binary) << unescaped(value);
    }
}

// Writes the lines up to a "--" line; answers where the rest begins.
size_t writeLines(std::string_view text, size_t from)
{
    size_t lines = 0;
    while (from < text.size() && lines < kMaxLines) {
        size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (line == "--")
            return from;
        writeAttribute(line);
        ++lines;
    }
    return text.size();
}

void checkReading(const QList<PLPowerSupplyDevice> &devices, PLTimeRemainingEstimator &estimator)
{
    const PLPowerSourceReading reading = PLPowerSourceMapper::reading(devices, &estimator);
    for (const QVariantMap &source : reading.powerSources) {
        const QVariant level = source.value(PLPowerSourceKeys::currentCapacity);
        fuzzCheck(!level.isValid() || (level.toLongLong() >= 0 && level.toLongLong() <= 100),
            "a charge level is a percentage");
    }
    // No level without a present figure: a battery whose percentage and
    // present charge or energy all failed to read has an unknown level,
    // whatever its full charge says.
    const bool anyPresentFigure
        = std::any_of(devices.begin(), devices.end(), [](const PLPowerSupplyDevice &d) {
              return PLPowerSourceMapper::isPowerSource(d) && d.kind == PLPowerSupplyDevice::Kind::Battery
                  && (d.capacity || d.chargeNow || d.energyNow);
          });
    if (!anyPresentFigure)
        for (const QVariantMap &source : reading.powerSources)
            if (source.value(PLPowerSourceKeys::type) == PLPowerSourceKeys::internalBatteryType)
                fuzzCheck(!source.contains(PLPowerSourceKeys::currentCapacity),
                    "a battery without a present figure has no level");
    const double t = reading.timeRemainingEstimate;
    fuzzCheck(t == PLTimeRemainingUnknown || t == PLTimeRemainingUnlimited
            || (t >= 0 && t <= PLTimeRemainingEstimator::kLongestEstimate),
        "the time remaining is an estimate or one of its two sentinels");
}

void checkLog()
{
    for (const QString &line : std::as_const(g_logLines))
        for (const QChar c : line)
            fuzzCheck(c.unicode() >= 0x20 && c.unicode() != 0x7f, "log lines hold no control characters");
    g_logLines.clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::string pattern = (fs::temp_directory_path() / "ampora-fuzz-sysfs-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    g_root = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(g_root, error);
    });
    mw_setLogToStandardError(false);
    mw_setLogSink([](const MWLogRecord &record) { g_logLines.append(record.line); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(g_root, error))
        fs::remove_all(entry.path(), error);
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    size_t next = writeLines(text, 0);
    PLPowerSupplyScanner scanner(QString::fromStdString(g_root.string()));
    PLTimeRemainingEstimator estimator;
    checkReading(scanner.scan(), estimator);
    if (next < text.size()) {
        writeLines(text, next);
        checkReading(scanner.refreshCurrent(), estimator);
        checkReading(scanner.refresh(), estimator);
        checkReading(scanner.scan(), estimator);
    }
    checkLog();
    return 0;
}
