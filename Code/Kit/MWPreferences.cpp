#include "MWPreferences.h"

#include "PLSharedInstance.h"

#include "MWDefaultsResource.h"
#include "MWDictionaryUtilities.h"
#include "PLBundle.h"
#include "PLLogCategories.h"
#include "PLLoginItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using ChangeSignal = void (MWPreferences::*)();

// Every setting: its property, its key in the settings file and the signal
// that reports its changes. The one list the store works from.
struct PreferenceName
{
    QLatin1String property;
    QLatin1String key;
    ChangeSignal changed;
};

// How each setting is loaded: straight through its setter, which costs a
// short-lived command far less than going by the property's name.
struct PreferenceLoader
{
    void (MWPreferences::*setFlag)(bool) = nullptr;
    void (MWPreferences::*setText)(const QString &) = nullptr;
    void (MWPreferences::*setGroup)(const QVariantMap &) = nullptr;
};

const PreferenceName kPreferenceNames[] = {
    {QLatin1String("startAtLogin"), QLatin1String("kUserDefaultsStartAtLogin"),
        &MWPreferences::startAtLoginChanged},
    {QLatin1String("isDocked"), QLatin1String("IsDocked"), &MWPreferences::isDockedChanged},
    {QLatin1String("showDockIcon"), QLatin1String("ShowDockIcon"), &MWPreferences::showDockIconChanged},
    {QLatin1String("hideAtStartup"), QLatin1String("kUserDefaultsHideAtStartup"),
        &MWPreferences::hideAtStartupChanged},
    {QLatin1String("undockedFrame"), QLatin1String("UndockedFrame"), &MWPreferences::undockedFrameChanged},
    {QLatin1String("isBackgroundApp"), QLatin1String("BackgroundApp"),
        &MWPreferences::isBackgroundAppChanged},
    {QLatin1String("shouldKeepAbove"), QLatin1String("ShouldKeepAbove"),
        &MWPreferences::shouldKeepAboveChanged},
    {QLatin1String("soundName"), QLatin1String("NotificationSoundName"), &MWPreferences::soundNameChanged},
    {QLatin1String("notifications"), QLatin1String("Notifications"), &MWPreferences::notificationsChanged},
    {QLatin1String("showTimeInMenuBar"), QLatin1String("ShowInMenuBar"),
        &MWPreferences::showTimeInMenuBarChanged},
    {QLatin1String("usePercentages"), QLatin1String("UsePercentages"), &MWPreferences::usePercentagesChanged},
    {QLatin1String("redIcon"), QLatin1String("RedIcon"), &MWPreferences::redIconChanged},
    {QLatin1String("welcomeWindowShown"), QLatin1String("WelcomeWindowShown"),
        &MWPreferences::welcomeWindowShownChanged},
};

// In the order of kPreferenceNames.
const PreferenceLoader kPreferenceLoaders[] = {
    {.setFlag = &MWPreferences::setStartAtLogin},
    {.setFlag = &MWPreferences::setIsDocked},
    {.setFlag = &MWPreferences::setShowDockIcon},
    {.setFlag = &MWPreferences::setHideAtStartup},
    {.setText = &MWPreferences::setUndockedFrame},
    {.setFlag = &MWPreferences::setIsBackgroundApp},
    {.setFlag = &MWPreferences::setShouldKeepAbove},
    {.setText = &MWPreferences::setSoundName},
    {.setGroup = &MWPreferences::setNotifications},
    {.setFlag = &MWPreferences::setShowTimeInMenuBar},
    {.setFlag = &MWPreferences::setUsePercentages},
    {.setFlag = &MWPreferences::setRedIcon},
    {.setFlag = &MWPreferences::setWelcomeWindowShown},
};
static_assert(std::size(kPreferenceLoaders) == std::size(kPreferenceNames));

const PreferenceName *preferenceNamed(const QString &propertyName)
{
    for (const PreferenceName &name : kPreferenceNames)
        if (propertyName == name.property)
            return &name;
    return nullptr;
}

ChangeSignal changeSignal(const QString &propertyName)
{
    const PreferenceName *name = preferenceNamed(propertyName);
    return name ? name->changed : nullptr;
}

QString keyOf(const char *propertyName)
{
    const PreferenceName *name = preferenceNamed(QLatin1String(propertyName));
    Q_ASSERT(name);
    return name ? QString(name->key) : QString();
}

const QString kNotificationsKey = keyOf("notifications");

// Values read back from the INI file arrive as text; give numbers and
// booleans their types again so that readers see what was stored.
QVariant typedFromText(const QVariant &value)
{
    // Text that would read as a number or a boolean was written marked.
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = text.toDouble(&ok);
    if (ok)
        return real;
    return text;
}

QVariantMap readGroup(QSettings &settings, const QString &group)
{
    QVariantMap map;
    settings.beginGroup(group);
    for (const QString &key : settings.childKeys())
        map.insert(key, typedFromText(settings.value(key)));
    for (const QString &child : settings.childGroups()) {
        // "a\\b" in the file names a group without a name; entering it stays
        // where we are, so reading it would never end.
        if (child.isEmpty()) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("Ignoring the settings in a group without a name under %1")
                       .arg(settings.group());
            continue;
        }
        map.insert(child, readGroup(settings, child));
    }
    settings.endGroup();
    return map;
}

void writeGroup(QSettings &settings, const QString &group, const QVariantMap &map)
{
    settings.beginGroup(group);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantMap)
            writeGroup(settings, it.key(), it.value().toMap());
        else if (it.value().typeId() == QMetaType::QString
            && typedFromText(it.value()).typeId() != QMetaType::QString)
            // "07" must come back as text, not as the number 7.
            settings.setValue(it.key(), it.value().toString().toUtf8());
        else
            settings.setValue(it.key(), it.value());
    }
    settings.endGroup();
}

// Qt reads "@Variant(…)" and "@DateTime(…)" values of an INI file with its
// binary stream reader, which trusts the sizes inside: a damaged value can
// ask for gigabytes and end the program before the file can be judged.
// Ampora never writes them, so a file holding one is a damaged file. The
// check undoes the file's escapes, quotes and line continuations first, the
// way Qt reads a value, so that no spelling of the marker slips through.
QString unescapedLine(QByteArrayView line)
{
    QString result;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            continue; // quotes only group; Qt drops them
        if (c != '\\' || i + 1 >= line.size()) {
            result += QLatin1Char(c);
            continue;
        }
        const char next = line[++i];
        const bool hex = next == 'x';
        const int base = hex ? 16 : 8;
        if (!hex && (next < '0' || next > '7')) {
            result += QLatin1Char(next);
            continue;
        }
        uint value = hex ? 0 : uint(next - '0');
        for (; i + 1 < line.size(); ++i) {
            const char d = line[i + 1];
            int digit = -1;
            if (d >= '0' && d <= (hex ? '9' : '7'))
                digit = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                digit = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                digit = d - 'A' + 10;
            if (digit < 0)
                break;
            value = value * uint(base) + uint(digit);
        }
        result += QChar(char16_t(value & 0xffff));
    }
    return result;
}

// Settings are a few kilobytes; a file far beyond that is not ours to read
// into memory.
constexpr qint64 kLargestSettingsFile = 1 << 20;

// What lies at the settings path. Only a regular file of a sane size is read:
// a FIFO would block the open (before the event loop, deaf to SIGTERM), a
// device such as /dev/zero never ends, and a huge file costs its size twice.
struct SettingsFile
{
    enum class Kind { Missing, Regular, Unreadable, NotAFile, TooLarge } kind = Kind::Missing;
    QByteArray contents; // Regular only
    bool isDamaged() const { return kind == Kind::NotAFile || kind == Kind::TooLarge; }
    QString problem() const
    {
        return kind == Kind::NotAFile ? QStringLiteral("is not a regular file")
                                      : QStringLiteral("is larger than %1 bytes").arg(kLargestSettingsFile);
    }
};

SettingsFile::Kind kindOf(const struct stat &info)
{
    if (!S_ISREG(info.st_mode))
        return SettingsFile::Kind::NotAFile;
    if (info.st_size > kLargestSettingsFile)
        return SettingsFile::Kind::TooLarge;
    return SettingsFile::Kind::Regular;
}

SettingsFile readSettingsFile(const QString &path)
{
    SettingsFile file;
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that even a FIFO swapped in after a look cannot hang the open.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        struct stat info;
        if (errno == ENOENT && ::lstat(native.constData(), &info) != 0)
            return file;
        file.kind = SettingsFile::Kind::Unreadable;
        return file;
    }
    struct stat info;
    file.kind = ::fstat(fd, &info) == 0 ? kindOf(info) : SettingsFile::Kind::Unreadable;
    if (file.kind == SettingsFile::Kind::Regular) {
        file.contents.resize(qsizetype(info.st_size) + 1);
        qsizetype filled = 0;
        for (;;) {
            const ssize_t n
                = ::read(fd, file.contents.data() + filled, size_t(file.contents.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                file.kind = SettingsFile::Kind::Unreadable;
                break;
            }
            filled += n;
            if (n == 0 || filled > kLargestSettingsFile)
                break;
            if (filled == file.contents.size())
                file.contents.resize(std::min<qsizetype>(filled * 2, kLargestSettingsFile + 1));
        }
        if (filled > kLargestSettingsFile)
            file.kind = SettingsFile::Kind::TooLarge; // it grew while read
        file.contents.truncate(file.kind == SettingsFile::Kind::Regular ? filled : 0);
    }
    ::close(fd);
    return file;
}

// The same judgement without opening anything, for a file that was fine at
// start and may have been replaced since.
SettingsFile::Kind settingsFileKindNow(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? SettingsFile::Kind::Missing : SettingsFile::Kind::Unreadable;
    return kindOf(info);
}

bool holdsStreamEncodedValues(QByteArray contents)
{
    contents.replace("\\\r\n", "").replace("\\\n", "");
    for (const QByteArray &line : contents.split('\n')) {
        if (!line.contains('@') && !line.contains('\\'))
            continue;
        const QString text = unescapedLine(line);
        for (const QLatin1String marker : {QLatin1String("@Variant("), QLatin1String("@DateTime(")}) {
            // Only a value, or an entry of a list, that starts with the marker is decoded.
            for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1)) {
                qsizetype before = at - 1;
                while (before >= 0 && (text.at(before) == u' ' || text.at(before) == u'\t'))
                    --before;
                if (before < 0 || text.at(before) == u'=' || text.at(before) == u',')
                    return true;
            }
        }
    }
    return false;
}

std::optional<bool> boolFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble() != 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("no") || text.isEmpty())
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number != 0;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}
} // namespace

MWPreferences *MWPreferences::sharedPreferences()
{
    return PLSharedInstance<MWPreferences>::current();
}

QString MWPreferences::defaultSettingsPath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/Ampora/Ampora.conf");
}

MWPreferences::MWPreferences(const QString &settingsPath, QObject *parent)
    : MWPreferences(settingsPath, Access::ReadWrite, parent)
{ }

MWPreferences::MWPreferences(const QString &settingsPath, Access access, QObject *parent)
    : MWPreferences(settingsPath, access, MWDefaultsResource::dictionary(), parent)
{ }

MWPreferences::MWPreferences(
    const QString &settingsPath, Access access, const QVariantMap &defaultsResource, QObject *parent)
    : QObject(parent)
    , m_access(access)
{
    for (const PreferenceName &name : kPreferenceNames)
        m_propertyMap.insert(name.property, name.key);
    openSettings(settingsPath);
    setupDefaults(defaultsResource);
    populateProperties();
    if (m_access == Access::ReadWrite)
        addObservers();
}

MWPreferences::~MWPreferences()
{
    removeObservers();
}

QString MWPreferences::settingsPath() const
{
    return m_settings->fileName();
}

void MWPreferences::openSettings(const QString &settingsPath)
{
    const SettingsFile file = readSettingsFile(settingsPath);
    if (file.isDamaged()) {
        // Anything but a regular file is damaged, as a corrupt file is. Qt
        // would open it again by its path, so it is kept away from Qt.
        const QString keptPath = settingsPath + QStringLiteral(".bad");
        bool kept = false;
        if (m_access == Access::ReadWrite) {
            QFile::remove(keptPath);
            kept = QFile::rename(settingsPath, keptPath);
        }
        qCWarning(lcSettings).noquote()
            << QStringLiteral("The settings file %1 %2; starting with the defaults%3")
                   .arg(settingsPath, file.problem(),
                       kept ? QStringLiteral(" (the old file is kept as %1)").arg(keptPath)
                            : QStringLiteral("; the settings are not saved"));
        m_settings = kept ? std::make_unique<QSettings>(settingsPath, QSettings::IniFormat)
                          : std::make_unique<QSettings>(QString(), QSettings::IniFormat);
        return;
    }
    QSettings::Status status = QSettings::FormatError;
    if (!holdsStreamEncodedValues(file.contents)) {
        m_settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
        m_settings->allKeys(); // reads the file, so that status() speaks of it
        status = m_settings->status();
    }
    if (status == QSettings::NoError)
        return;

    if (status == QSettings::FormatError && m_access == Access::ReadOnly) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("The settings file %1 is not valid; using the defaults").arg(settingsPath);
        m_settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    } else if (status == QSettings::FormatError) {
        // Keep the damaged file for the user and start afresh beside it.
        const QString keptPath = settingsPath + QStringLiteral(".bad");
        QFile::remove(keptPath);
        const bool kept = QFile::rename(settingsPath, keptPath);
        qCWarning(lcSettings).noquote()
            << QStringLiteral("The settings file %1 is not valid; starting with the defaults%2")
                   .arg(settingsPath,
                       kept ? QStringLiteral(" (the old file is kept as %1)").arg(keptPath) : QString());
        m_settings = std::make_unique<QSettings>(settingsPath, QSettings::IniFormat);
    } else {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Could not read the settings file %1; starting with the defaults")
                   .arg(settingsPath);
    }
}

const QVariantMap &MWPreferences::builtInDefaults()
{
    static const QVariantMap builtIns {
        {keyOf("isDocked"), true},
        {keyOf("soundName"), QStringLiteral("Submarine")},
        {keyOf("usePercentages"), true},
    };
    return builtIns;
}

QString MWPreferences::defaultSoundName() const
{
    return m_registeredDefaults.value(keyOf("soundName")).toString();
}

void MWPreferences::setupDefaults(const QVariantMap &defaults)
{
    const QVariantMap &builtIns = builtInDefaults();

    // Saved notification settings gain the sections and entries added since
    // they were written. Only a store that writes needs that: a read-only one
    // loads the file as it stands.
    const QVariant saved = m_access == Access::ReadWrite ? objectForKey(kNotificationsKey) : QVariant();
    if (saved.typeId() == QMetaType::QVariantMap && m_settings->childGroups().contains(kNotificationsKey)) {
        QVariantMap merged = saved.toMap();
        const QVariantMap sections = defaults.value(kNotificationsKey).toMap();
        for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
            if (merged.contains(it.key())) {
                if (it.value().typeId() != QMetaType::QVariantMap)
                    continue;
                QVariantMap section = merged.value(it.key()).toMap();
                const QVariantMap entries = it.value().toMap();
                for (auto entry = entries.constBegin(); entry != entries.constEnd(); ++entry)
                    if (!section.contains(entry.key()))
                        section.insert(entry.key(), entry.value());
                merged.insert(it.key(), section);
            } else {
                merged.insert(it.key(), it.value());
            }
        }
        if (!sections.isEmpty() && m_access == Access::ReadWrite && settingsFileIsSafe()) {
            storeValue(kNotificationsKey, merged);
            synchronize();
        }
    }

    m_registeredDefaults = mw_dictionaryByMergingWithDictionary(builtIns, defaults);
}

bool MWPreferences::boolForKey(const QString &key) const
{
    if (m_settings->contains(key)) {
        const std::optional<bool> value = boolFromVariant(m_settings->value(key));
        if (value)
            return *value;
        qCWarning(lcSettings).noquote()
            << QStringLiteral("The setting %1 is not a boolean; using its default").arg(key);
    }
    return boolFromVariant(m_registeredDefaults.value(key)).value_or(false);
}

QVariant MWPreferences::objectForKey(const QString &key) const
{
    return objectForKey(key, m_settings->childGroups());
}

QVariant MWPreferences::objectForKey(const QString &key, const QStringList &groups) const
{
    if (groups.contains(key))
        return readGroup(*m_settings, key);
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registeredDefaults.value(key);
}

double MWPreferences::wearThresholdPercent() const
{
    static const QString key = QStringLiteral("WearThresholdPercent");
    constexpr double fallback = 80.0;
    if (!m_settings->contains(key))
        return fallback;
    bool ok = false;
    const double value = m_settings->value(key).toDouble(&ok);
    if (!ok || !(value > 0.0 && value <= 100.0)) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Ignoring %1=%2: not a percentage above 0 and up to 100")
                   .arg(key, m_settings->value(key).toString());
        return fallback;
    }
    return value;
}

void MWPreferences::populateProperties()
{
    // The file's groups, listed once: listing them walks every key.
    const QStringList groups = m_settings->childGroups();
    for (std::size_t i = 0; i < std::size(kPreferenceNames); ++i) {
        const PreferenceName &name = kPreferenceNames[i];
        const PreferenceLoader &load = kPreferenceLoaders[i];
        if (load.setFlag) {
            (this->*load.setFlag)(boolForKey(name.key));
            continue;
        }
        const QVariant stored = objectForKey(name.key, groups);
        if (load.setText) {
            QString text;
            if (stored.typeId() == QMetaType::QString) {
                text = stored.toString();
            } else if (stored.typeId() == QMetaType::QStringList) {
                // A hand-written value with a comma and no quotes
                // (UndockedFrame=500,300) reads as a list: it is the text.
                text = stored.toStringList().join(QLatin1Char(','));
            } else if (stored.isValid()) {
                qCWarning(lcSettings).noquote()
                    << QStringLiteral("Ignoring the setting %1: not a text").arg(QString(name.key));
            }
            (this->*load.setText)(text);
            continue;
        }
        // The notification settings are a group of sections; a plain
        // value in its place would read as no sections at all and
        // silence every notification.
        QVariant group = stored;
        if (group.typeId() != QMetaType::QVariantMap && m_settings->contains(name.key)) {
            qCWarning(lcSettings).noquote()
                << QStringLiteral("Ignoring the setting %1=%2: not a group of notification settings; "
                                  "using the defaults")
                       .arg(QString(name.key), group.toString());
            group = m_registeredDefaults.value(name.key);
        }
        (this->*load.setGroup)(group.toMap());
    }
}

void MWPreferences::addObservers()
{
    for (auto it = m_propertyMap.constBegin(); it != m_propertyMap.constEnd(); ++it) {
        const QString keyPath = it.key();
        if (const ChangeSignal signal = changeSignal(keyPath))
            m_observations << QObject::connect(
                this, signal, this, [this, keyPath] { observeValueForKeyPath(keyPath); });
    }
}

void MWPreferences::removeObservers()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_observations))
        QObject::disconnect(connection);
    m_observations.clear();
}

void MWPreferences::observeValueForKeyPath(const QString &keyPath)
{
    const QString key = m_propertyMap.value(keyPath);
    if (key.isEmpty()) {
        qCWarning(lcSettings).noquote() << QStringLiteral("Could not map: %1 to a settings key").arg(keyPath);
        return;
    }
    // Read back through the getter, so that the getter rule of
    // isBackgroundApp is what gets saved.
    const QVariant value = property(keyPath.toLatin1().constData());
    const bool isNone = (value.typeId() == QMetaType::QString && value.toString().isNull())
        || (value.typeId() == QMetaType::QVariantMap && value.toMap().isEmpty());
    if (!settingsFileIsSafe())
        return;
    if (isNone) {
        m_settings->remove(key);
    } else {
        storeValue(key, value);
    }
    synchronize();
}

namespace {
const QString kBatteryFullVoltagesGroup = QStringLiteral("BatteryFullVoltages");
}

QHash<QString, qint64> MWPreferences::batteryFullVoltages() const
{
    QHash<QString, qint64> voltages;
    m_settings->beginGroup(kBatteryFullVoltagesGroup);
    for (const QString &battery : m_settings->childKeys()) {
        bool ok = false;
        const qint64 microVolts = m_settings->value(battery).toLongLong(&ok);
        if (ok && microVolts > 0)
            voltages.insert(battery, microVolts);
    }
    m_settings->endGroup();
    return voltages;
}

void MWPreferences::setBatteryFullVoltage(const QString &battery, qint64 microVolts)
{
    if (m_access == Access::ReadOnly || battery.isEmpty())
        return;
    m_settings->setValue(kBatteryFullVoltagesGroup + QLatin1Char('/') + battery, microVolts);
    synchronize();
}

namespace {
const QString kChargeLimitKey = QStringLiteral("ChargeLimit");
const QString kChargeLimitAtLoginKey = QStringLiteral("ChargeLimitApplyAtLogin");
constexpr int kLowestChargeLimit = 50;
constexpr int kHighestChargeLimit = 100;
} // namespace

std::optional<int> MWPreferences::chargeLimit() const
{
    if (!m_settings->contains(kChargeLimitKey))
        return std::nullopt;
    bool ok = false;
    const int value = m_settings->value(kChargeLimitKey).toInt(&ok);
    if (!ok || value < kLowestChargeLimit || value > kHighestChargeLimit) {
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Ignoring %1=%2: not a percentage from 50 to 100")
                   .arg(kChargeLimitKey, m_settings->value(kChargeLimitKey).toString());
        return std::nullopt;
    }
    return value;
}

void MWPreferences::setChargeLimit(int percent)
{
    if (m_access == Access::ReadOnly)
        return;
    m_settings->setValue(kChargeLimitKey, std::clamp(percent, kLowestChargeLimit, kHighestChargeLimit));
    synchronize();
    Q_EMIT chargeLimitChanged();
}

bool MWPreferences::chargeLimitAppliedAtLogin() const
{
    return boolFromVariant(m_settings->value(kChargeLimitAtLoginKey)).value_or(false);
}

void MWPreferences::setChargeLimitAppliedAtLogin(bool on)
{
    if (m_access == Access::ReadOnly)
        return;
    m_settings->setValue(kChargeLimitAtLoginKey, on);
    synchronize();
    Q_EMIT chargeLimitChanged();
}

void MWPreferences::storeValue(const QString &key, const QVariant &value)
{
    m_settings->remove(key);
    if (value.typeId() == QMetaType::QVariantMap)
        writeGroup(*m_settings, key, value.toMap());
    else
        m_settings->setValue(key, value);
}

bool MWPreferences::settingsFileIsSafe()
{
    // Qt reads the file again before it writes: a file replaced by a FIFO or
    // a device since start would hang or exhaust that read. Such a change is
    // not handed to Qt at all, since Qt would also write it when it closes.
    const QString path = m_settings->fileName();
    if (path.isEmpty())
        return true;
    const SettingsFile::Kind kind = settingsFileKindNow(path);
    if (kind == SettingsFile::Kind::NotAFile || kind == SettingsFile::Kind::TooLarge) {
        if (!m_loggedUnsafeFile)
            qCWarning(lcSettings).noquote()
                << QStringLiteral("The settings file %1 %2; the settings are not saved")
                       .arg(path, SettingsFile {kind, {}}.problem());
        m_loggedUnsafeFile = true;
        return false;
    }
    m_loggedUnsafeFile = false;
    return true;
}

void MWPreferences::synchronize()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCCritical(lcSettings).noquote()
            << QStringLiteral("Could not save the settings to %1").arg(m_settings->fileName());
}

void MWPreferences::setStartAtLogin(bool startAtLogin)
{
    if (startAtLogin == m_startAtLogin)
        return;
    m_startAtLogin = startAtLogin;
    if (m_access == Access::ReadOnly) {
        Q_EMIT startAtLoginChanged();
        return;
    }
    const QString identifier = QString::fromLatin1(PLBundle::helperIdentifier);
    if (!PLLoginItems::shared()->setEnabled(identifier, startAtLogin))
        qCCritical(lcSettings).noquote()
            << QStringLiteral("Could not %1 %2 to the login items")
                   .arg(startAtLogin ? QStringLiteral("add") : QStringLiteral("remove"), identifier);
    Q_EMIT startAtLoginChanged();
}

void MWPreferences::renewLoginItem()
{
    if (!m_startAtLogin || m_access == Access::ReadOnly)
        return;
    const QString identifier = QString::fromLatin1(PLBundle::helperIdentifier);
    if (!PLLoginItems::shared()->renew(identifier))
        qCWarning(lcSettings).noquote()
            << QStringLiteral("Could not renew %1 in the login items").arg(identifier);
}

// Setting a property always reports a change, even to the same value: that is
// what observers of the settings have always been told.
#define MW_PREFERENCE_SETTER(Setter, Type, member, signal)                                                   \
    void MWPreferences::Setter(Type value)                                                                   \
    {                                                                                                        \
        member = value;                                                                                      \
        Q_EMIT signal();                                                                                     \
    }

MW_PREFERENCE_SETTER(setIsDocked, bool, m_isDocked, isDockedChanged)
MW_PREFERENCE_SETTER(setWelcomeWindowShown, bool, m_welcomeWindowShown, welcomeWindowShownChanged)
MW_PREFERENCE_SETTER(setShowDockIcon, bool, m_showDockIcon, showDockIconChanged)
MW_PREFERENCE_SETTER(setHideAtStartup, bool, m_hideAtStartup, hideAtStartupChanged)
MW_PREFERENCE_SETTER(setUndockedFrame, const QString &, m_undockedFrame, undockedFrameChanged)
MW_PREFERENCE_SETTER(setIsBackgroundApp, bool, m_isBackgroundApp, isBackgroundAppChanged)
MW_PREFERENCE_SETTER(setSoundName, const QString &, m_soundName, soundNameChanged)
MW_PREFERENCE_SETTER(setNotifications, const QVariantMap &, m_notifications, notificationsChanged)
MW_PREFERENCE_SETTER(setShowTimeInMenuBar, bool, m_showTimeInMenuBar, showTimeInMenuBarChanged)
MW_PREFERENCE_SETTER(setUsePercentages, bool, m_usePercentages, usePercentagesChanged)
MW_PREFERENCE_SETTER(setRedIcon, bool, m_redIcon, redIconChanged)

#undef MW_PREFERENCE_SETTER

void MWPreferences::setShouldKeepAbove(bool value)
{
    m_shouldKeepAbove = value;
    Q_EMIT shouldKeepAboveChanged();
}

bool MWPreferences::isBackgroundApp() const
{
    return m_shouldKeepAbove || m_isBackgroundApp;
}

void MWPreferences::toggleAnchored()
{
    setShouldKeepAbove(!shouldKeepAbove());
}

#include "moc_MWPreferences.cpp"
