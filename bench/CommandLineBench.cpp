// `Ampora --status --json` against an empty Qt Core program, and against
// the same command run by the app's own executable (which loads every GUI
// library), run in turns
// (interleaved, so that both see the same machine load), each run a fresh
// process as a status bar starts it.
//
//   CommandLineBench [rounds]       default 300 rounds of each
//
// Runs on a fake laptop battery and a settings file as the app leaves it
// (window settings and the notification sections), so that every
// step of the command is timed; prints the median and mean wall time of
// each and the ratio of the medians (goal: at most 1.1 for `ampora`).
#include "ProcessTiming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

using ProcessTiming::summarise;
using ProcessTiming::Summary;
using ProcessTiming::timeOneRun;

namespace {
void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        std::exit(1);
}
} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    QTemporaryDir home;
    const QString supply = home.filePath(QStringLiteral("power_supply"));
    const QList<std::pair<const char *, const char *>> battery {{"type", "Battery"}, {"present", "1"},
        {"status", "Discharging"}, {"capacity", "57"}, {"charge_now", "2565000"}, {"charge_full", "4500000"},
        {"charge_full_design", "5000000"}, {"current_now", "1200000"}, {"voltage_now", "11400000"},
        {"cycle_count", "312"}, {"manufacture_year", "2022"}};
    for (const auto &[name, value] : battery)
        writeFile(supply + QStringLiteral("/BAT0/") + QLatin1String(name), QByteArray(value) + '\n');
    writeFile(supply + QStringLiteral("/AC/type"), "Mains\n");
    writeFile(supply + QStringLiteral("/AC/online"), "0\n");
    writeFile(home.filePath(QStringLiteral("config/Ampora/Ampora.conf")),
        "[General]\nIsDocked=false\nShowTimeInMenuBar=true\nWelcomeWindowShown=true\n"
        "[Notifications]\nBattery\\level-amount=25\nBattery\\level-enabled=1\n"
        "Battery\\low-battery-enabled=1\nBattery\\reminder-amount=10\nBattery\\reminder-enabled=1\n"
        "Charging\\fully-charged-enabled=1\nCharging\\level-amount=80\nCharging\\level-enabled=0\n");
    qputenv("AMPORA_POWER_SUPPLY_DIR", QFile::encodeName(supply));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));

    const QByteArray ampora = AMPORA_COMMAND;
    const QByteArray empty = EMPTY_QT_CORE_PROGRAM;
    const QByteArray app = AMPORA_APP;
    const std::vector<QByteArray> statusArguments {"--status", "--json"};
    // Warm the page cache and the dynamic loader's caches first.
    for (int i = 0; i < 10; ++i) {
        timeOneRun(ampora, statusArguments);
        timeOneRun(empty, {});
        timeOneRun(app, statusArguments);
    }
    std::vector<double> status, baseline, whole;
    for (int i = 0; i < rounds; ++i) {
        status.push_back(timeOneRun(ampora, statusArguments));
        baseline.push_back(timeOneRun(empty, {}));
        whole.push_back(timeOneRun(app, statusArguments));
    }
    const Summary s = summarise(status);
    const Summary b = summarise(baseline);
    const Summary w = summarise(whole);
    std::printf("rounds: %d of each, interleaved\n", rounds);
    std::printf("Ampora --status --json   median %.2f ms   mean %.2f ms\n", s.median * 1e3, s.mean * 1e3);
    std::printf("empty Qt Core program    median %.2f ms   mean %.2f ms\n", b.median * 1e3, b.mean * 1e3);
    std::printf("ampora-app --status --json median %.2f ms   mean %.2f ms\n", w.median * 1e3, w.mean * 1e3);
    std::printf("ratio of medians: %.2f (goal: at most 1.1); through the app's executable: %.2f\n",
        s.median / b.median, w.median / b.median);
    return 0;
}
