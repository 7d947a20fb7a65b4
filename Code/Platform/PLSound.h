#pragma once

#include <QString>
#include <memory>

// A notification sound, played through libcanberra. Main thread only.
class PLSound
{
public:
    // The sound of that name from the sound folders (PLSystemSounds), or
    // none when no folder holds one.
    static std::shared_ptr<PLSound> soundNamed(const QString &name);

    // A sound that plays goes on to its end: notification sounds are
    // fire-and-forget.
    ~PLSound();
    PLSound(const PLSound &) = delete;
    PLSound &operator=(const PLSound &) = delete;

    QString name() const { return m_name; }
    QString path() const { return m_path; }

    // Starts the sound from the beginning (stopping this sound if it still
    // plays). Without an audio output, or when the sound system refuses, it
    // writes one log line and returns false.
    bool play();
    void stop();

    // Whether the session can play anything at all: an ALSA device, or a
    // PulseAudio or PipeWire server to talk to.
    static bool hasAudioOutput();

private:
    PLSound(const QString &name, const QString &path);

    QString m_name;
    QString m_path;
    quint32 m_playId = 0;
    bool m_started = false;
};
