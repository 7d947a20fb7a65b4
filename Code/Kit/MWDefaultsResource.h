#pragma once

#include <QVariantMap>

// The defaults resource (Resources/defaults-notifications.plist), turned
// into code when the program is built (by ampora-defaults-compiler), so that
// no run of Ampora reads or parses it: `ampora --status` is started every
// few seconds by status bars.
namespace MWDefaultsResource {
// Its name, for messages.
inline constexpr const char *name = "defaults-notifications.plist";
// The top-level dictionary as the property list holds it: dictionaries as
// QVariantMap, integers as qint64, reals as double, booleans as bool,
// strings as QString.
QVariantMap dictionary();
} // namespace MWDefaultsResource
