#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A failure ends the run the way a
// sanitizer report does, so the driver (or libFuzzer) keeps the input.
inline void fuzzCheck(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "Fuzz check failed: %s\n", what);
    std::abort();
}
