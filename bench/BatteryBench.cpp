/*
 * Measures one full battery refresh and one realtime power reading. Each read comes from a folder
 * laid out like the kernel's power_supply class folder, with one system battery BAT0 and an
 * offline mains adapter AC. Each benchmark builds its own folder, makes a battery reading it
 * through the sysfs power sources, and repeats a single call.
 */
#include "APBattery.h"
#include "PLSysfsPowerSources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The details module and the live graph each ask for the realtime current
// every second, and every change report costs one refresh: both must stay
// in the tens of microseconds.
namespace {
// A file that cannot be opened is skipped without a word; each value ends in a newline, as the
// kernel's attribute files do.
void writeAttribute(const QString &folder, const char *name, const char *value)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(value) + '\n');
}

struct Laptop
{
    // Deleted with everything in it when the Laptop goes away, which happens only after the
    // battery built on it, since the battery is declared later in each benchmark.
    QTemporaryDir dir;

    Laptop()
    {
        const QString battery = dir.path() + QStringLiteral("/BAT0");
        const QString adapter = dir.path() + QStringLiteral("/AC");
        QDir().mkpath(battery);
        QDir().mkpath(adapter);
        const char *attributes[][2] = {
            {"type", "Battery"},
            {"scope", "System"},
            {"present", "1"},
            {"status", "Discharging"},
            {"capacity", "57"},
            {"charge_full_design", "5000000"},
            {"charge_full", "4500000"},
            {"charge_now", "2565000"},
            {"current_now", "1200000"},
            {"voltage_now", "11400000"},
            {"voltage_min_design", "11100000"},
            {"cycle_count", "312"},
            {"temp", "301"},
            {"health", "Good"},
            {"manufacture_year", "2022"},
            {"manufacture_month", "3"},
            {"manufacture_day", "14"},
        };
        for (const auto &a : attributes)
            writeAttribute(battery, a[0], a[1]);
        writeAttribute(adapter, "type", "Mains");
        writeAttribute(adapter, "online", "0");
    }
};

void BM_Update(benchmark::State &state)
{
    Laptop laptop;
    APBattery battery(std::make_unique<PLSysfsPowerSources>(laptop.dir.path(), nullptr));
    for (auto _ : state)
        battery.update();
}
BENCHMARK(BM_Update);

void BM_PowerUsageRealtime(benchmark::State &state)
{
    Laptop laptop;
    APBattery battery(std::make_unique<PLSysfsPowerSources>(laptop.dir.path(), nullptr));
    // DoNotOptimize keeps the returned reading in use, so the call cannot be dropped from the
    // loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(battery.powerUsageRealtime());
}
BENCHMARK(BM_PowerUsageRealtime);
} // namespace

int main(int argc, char **argv)
{
    // The Qt application object is built before any benchmark runs, so the Qt classes they use
    // have one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
