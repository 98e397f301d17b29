/*
 * Turns a name into a record of the table and drives that record's audio source. One-shots and
 * loops share one path, which takes the clip if it can; a loop whose clip is not ready is marked
 * waiting, and update() retries it until it starts. Sources are added in awake(), so the table
 * must be filled before then.
 */
#include "presentation/sound_mananger.hpp"

#include <algorithm>

void SoundMananger::awake() {
    if (instance && instance.get() != this) {
        object().destroy();
        return;
    }
    instance = this;
    for (auto& sound : sounds) {
        auto* source = object().addComponent<sd::AudioSource>();
        source->setClip(sound.clip);
        source->setVolume(sound.volume);
        source->setPitch(sound.pitch);
        sound.source = source;
    }
}

Sound* SoundMananger::find(std::string_view name) {
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    return it == sounds.end() ? nullptr : &*it;
}

Sound* SoundMananger::start(std::string_view name, float pitch, bool loop) {
    Sound* sound = find(name);
    // A record added after awake() has no source, so it is reported like an unknown name.
    if (!sound || !sound->source) {
        if (std::find(m_reportedMissing.begin(), m_reportedMissing.end(), name) == m_reportedMissing.end()) {
            m_reportedMissing.emplace_back(name);
            sd::Log::warn("sound: \"" + std::string(name) + "\" is not in the sound table; nothing plays");
        }
        return nullptr;
    }
    sound->pitch = pitch;
    sound->source->setPitch(pitch);
    if (loop) sound->source->setLoop(true);
    if (!takeClip(*sound)) {
        // No frame waits for a clip: a loop starts once its clip is made, a one-shot is skipped.
        if (loop) sound->waiting = true;
        else if (sd::Log::wanted(sd::LogLevel::Debug))
            sd::Log::debug("sound: \"" + std::string(name) + "\" is not made yet; this play is skipped");
        // The record is returned though nothing sounds yet; null means only that the name or its
        // source is missing.
        return sound;
    }
    sound->waiting = false;
    sound->source->play();
    return sound;
}

bool SoundMananger::takeClip(Sound& sound) {
    // `load` is asked again on each call until it yields a clip, which is then kept.
    if (!sound.clip && sound.load) {
        sound.clip = sound.load();
        if (sound.clip) sound.source->setClip(sound.clip);
    }
    return sound.clip != nullptr;
}

void SoundMananger::update() {
    for (auto& sound : sounds)
        if (sound.waiting && sound.source && takeClip(sound)) {
            sound.waiting = false;
            sound.source->play();
        }
}

void SoundMananger::Play(std::string_view name, float pitch) { start(name, pitch, false); }

Sound* SoundMananger::PlayLoop(std::string_view name, float pitch) { return start(name, pitch, true); }
