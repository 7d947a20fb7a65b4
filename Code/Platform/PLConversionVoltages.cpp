#include "PLConversionVoltages.h"

#include <cmath>

namespace {
// No battery runs below a volt: a smaller figure (0 from a firmware that
// does not know it) is no voltage.
constexpr qint64 kLowestMicroVolts = 1'000'000;
// Full voltages are kept to 10 mV: finer steps are noise, not a fuller cell.
constexpr qint64 kFullVoltageStep = 10'000;

bool usable(const std::optional<qint64> &microVolts)
{
    return microVolts && *microVolts >= kLowestMicroVolts;
}

struct Cell
{
    double nominal; // V
    double highest; // V, a full cell with some margin
};

Cell cellOf(const QString &technology)
{
    const QString t = technology.toLower();
    if (t == QLatin1String("nimh") || t == QLatin1String("nicd"))
        return {1.2, 1.5};
    if (t == QLatin1String("life"))
        return {3.2, 3.7};
    // Li-ion and Li-poly, and what laptops without a word on it carry.
    return {3.7, 4.4};
}
} // namespace

PLConversionVoltages::PLConversionVoltages(QHash<QString, qint64> fullVoltages, Keep keep)
    : m_fullVoltages(std::move(fullVoltages))
    , m_keep(std::move(keep))
{ }

std::optional<qint64> PLConversionVoltages::nominalVoltage(const PLPowerSupplyDevice &device)
{
    if (!usable(device.voltageNow))
        return std::nullopt;
    const Cell cell = cellOf(device.technology);
    const double cells = std::ceil(double(*device.voltageNow) / 1e6 / cell.highest);
    return std::llround(cells * cell.nominal * 1e6);
}

std::optional<qint64> PLConversionVoltages::voltageFor(const PLPowerSupplyDevice &device)
{
    if (usable(device.voltageMinDesign))
        return device.voltageMinDesign;
    if (device.status == QLatin1String("Full") && usable(device.voltageNow)) {
        const qint64 seen = *device.voltageNow / kFullVoltageStep * kFullVoltageStep;
        const auto known = m_fullVoltages.constFind(device.name);
        if (known == m_fullVoltages.constEnd() || seen > *known) {
            m_fullVoltages.insert(device.name, seen);
            if (m_keep)
                m_keep(device.name, seen);
        }
    }
    const auto full = m_fullVoltages.constFind(device.name);
    if (full != m_fullVoltages.constEnd() && *full >= kLowestMicroVolts)
        return *full;
    const auto nominal = m_nominalVoltages.constFind(device.name);
    if (nominal != m_nominalVoltages.constEnd())
        return *nominal;
    const std::optional<qint64> counted = nominalVoltage(device);
    if (counted)
        m_nominalVoltages.insert(device.name, *counted);
    return counted;
}
