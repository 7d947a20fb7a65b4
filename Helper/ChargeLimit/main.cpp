// ampora-charge-limit: sets a system battery's charge limit. Started by
// Ampora through pkexec; see ACLThresholdWriter for what it accepts.

#include "ACLThresholdWriter.h"

#include <cstdio>

int main(int argc, char **argv)
{
    std::string message;
    const std::optional<ACLThresholdWriter::Request> request = ACLThresholdWriter::parse(argc, argv, message);
    if (!request) {
        std::fprintf(stderr, "ampora-charge-limit: %s\n", message.c_str());
        return int(ACLThresholdWriter::Outcome::BadArguments);
    }
    ACLThresholdWriter writer;
    const ACLThresholdWriter::Outcome outcome = writer.write(*request, message);
    std::fprintf(outcome == ACLThresholdWriter::Outcome::Written ? stdout : stderr, "%s%s\n",
        outcome == ACLThresholdWriter::Outcome::Written ? "" : "ampora-charge-limit: ", message.c_str());
    return int(outcome);
}
