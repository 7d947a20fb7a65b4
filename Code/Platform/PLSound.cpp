/*
 * Plays named notification sounds through one process-wide libcanberra context, made on first use
 * and labelled with the app's name and identifier. Each play takes a fresh id from a counter, so
 * stop cancels only this sound's latest playback. Every failure writes one log line and makes play
 * return false.
 */
#include "PLSound.h"

#include "PLBundle.h"
#include "PLLogCategories.h"
#include "PLSystemSounds.h"

#include <QDir>
#include <QFileInfo>
#include <canberra.h>

namespace {
ca_context *sharedContext()
{
    // Made once: a failed creation is kept as null and not tried again, so every later play fails
    // with the same log line.
    static ca_context *context = [] {
        ca_context *created = nullptr;
        if (ca_context_create(&created) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(created, CA_PROP_APPLICATION_NAME, "Ampora", CA_PROP_APPLICATION_ID,
            PLBundle::appIdentifier, nullptr);
        return created;
    }();
    return context;
}

quint32 nextPlayId()
{
    // Counts up from 1, one id per play across all sounds.
    static quint32 next = 0;
    return ++next;
}

void logFailure(const QString &name, const QString &reason)
{
    qCWarning(lcNotifications).noquote() << QStringLiteral("Could not play sound %1: %2").arg(name, reason);
}
} // namespace

std::shared_ptr<PLSound> PLSound::soundNamed(const QString &name)
{
    const QString path = PLSystemSounds::pathForSoundNamed(name);
    if (path.isEmpty())
        return nullptr;
    return std::shared_ptr<PLSound>(new PLSound(name, path));
}

PLSound::PLSound(const QString &name, const QString &path)
    : m_name(name)
    , m_path(path)
{ }

PLSound::~PLSound() = default;

bool PLSound::play()
{
    // Cancels this sound's earlier playback first, so a replay starts from the beginning.
    stop();
    if (!hasAudioOutput()) {
        logFailure(m_name, QStringLiteral("no audio output"));
        return false;
    }
    ca_context *context = sharedContext();
    if (!context) {
        logFailure(m_name, QStringLiteral("the sound system is not available"));
        return false;
    }
    m_playId = nextPlayId();
    // The byte arrays keep the C strings alive until ca_context_play returns.
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray name = m_name.toUtf8();
    const int result = ca_context_play(context, m_playId, CA_PROP_MEDIA_FILENAME, path.constData(),
        CA_PROP_EVENT_DESCRIPTION, name.constData(), nullptr);
    if (result != CA_SUCCESS) {
        logFailure(m_name, QString::fromUtf8(ca_strerror(result)));
        return false;
    }
    // Set only after a successful start, so stop cancels nothing after a failed play.
    m_started = true;
    return true;
}

void PLSound::stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (ca_context *context = sharedContext())
        ca_context_cancel(context, m_playId);
}

bool PLSound::hasAudioOutput()
{
    // An explicit PulseAudio server address counts as an output without further checks.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDir.isEmpty()
        && (QFileInfo::exists(runtimeDir + QStringLiteral("/pulse/native"))
            || QFileInfo::exists(runtimeDir + QStringLiteral("/pipewire-0"))))
        return true;
    // Without a sound server libcanberra talks to ALSA directly, which
    // needs a playback device.
    const QStringList devices
        = QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*p")}, QDir::System | QDir::Files);
    // Matches ALSA playback device nodes such as pcmC0D0p; capture nodes end in c and do not
    // count.
    return !devices.isEmpty();
}
