#pragma once

// Wall time of whole program runs, each a fresh process as a status bar or
// a script starts it, for the command-line benchmarks.
#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <numeric>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char **environ;

namespace ProcessTiming {

inline double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds one run of the program took, output to /dev/null. A failed run
// ends the benchmark: its time would mean nothing.
inline double timeOneRun(const QByteArray &program, const std::vector<QByteArray> &arguments)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.constData()));
    for (const QByteArray &argument : arguments)
        argv.push_back(const_cast<char *>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.constData(), &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(program.constData());
        std::exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program.constData());
        std::exit(1);
    }
    return elapsed;
}

struct Summary
{
    double median = 0;
    double mean = 0;
};

inline Summary summarise(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], std::accumulate(times.begin(), times.end(), 0.0) / double(times.size())};
}

} // namespace ProcessTiming
