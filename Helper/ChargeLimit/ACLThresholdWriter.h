#pragma once

#include <optional>
#include <string>

// Sets a system battery's charge thresholds in the kernel's power_supply
// class, on behalf of a user who has no right to write them. Runs as root
// under pkexec: it trusts no argument it has not checked and no environment.
//
// The class folder is fixed; the battery is named by its entry there and
// must be a system battery (type Battery, scope System or none). Only its
// two threshold files are ever opened for writing, never through a
// symbolic link, never created.
class ACLThresholdWriter
{
public:
    enum class Outcome {
        Written = 0,
        BadArguments = 1, // not integers 0…100, wrong number of arguments
        NoSuchBattery = 2, // a name that is not a system battery's entry
        Unsupported = 3, // the battery has no end threshold
        WriteFailed = 4, // the kernel (or the file system) refused the value
    };

    struct Request
    {
        std::string battery;
        int end = 100;
        std::optional<int> start;
    };

    static constexpr const char *kClassFolder = "/sys/class/power_supply";
    static constexpr int kLowestEnd = 50;
    static constexpr int kHighestEnd = 100;

    // Reads "BATTERY END [START]"; a message in `error` when they are unusable.
    static std::optional<Request> parse(int argc, const char *const *argv, std::string &error);
    // Whether a name can only be an entry of the class folder: no path, no
    // "..", no hidden name, only the characters kernels use.
    static bool isPlainName(const std::string &name);
    // The end clamped into kLowestEnd…kHighestEnd, the start below it.
    static Request ordered(Request request, std::optional<int> currentStart);

    // Writes the request. `message` tells what was done or why not.
    Outcome write(const Request &request, std::string &message);
};
