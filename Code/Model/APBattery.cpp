#include "APBattery.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

QString APBattery::timeStringWithMinutes(double x)
{
    if (x == 0)
        return QStringLiteral("0");
    if (!std::isfinite(x) || x < 0)
        x = 0;
    x = std::min(x, 2147483647.0);
    const long days = long(x / 1440.0);
    const long hours = long(x / 60.0);
    const long minutes = long(std::int32_t(x)) % 60;
    if (days > 0)
        return QString::asprintf("%ldd %ldh %ldm", days, hours % 24, minutes);
    return QString::asprintf("%ldh %ldm", hours, minutes);
}
