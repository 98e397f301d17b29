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

Sound* SoundMananger::find(const std::string& name) {
    auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
    return it == sounds.end() ? nullptr : &*it;
}

Sound* SoundMananger::start(const std::string& name, float pitch, bool loop) {
    Sound* sound = find(name);
    if (!sound || !sound->source) {
        if (std::find(m_reportedMissing.begin(), m_reportedMissing.end(), name) == m_reportedMissing.end()) {
            m_reportedMissing.push_back(name);
            sd::Log::warn("sound: \"" + name + "\" is not in the sound table; nothing plays");
        }
        return nullptr;
    }
    sound->pitch = pitch;
    sound->source->setPitch(pitch);
    if (loop) sound->source->setLoop(true);
    if (!takeClip(*sound)) {
        // No frame waits for a clip: a loop starts once its clip is made, a one-shot is skipped.
        if (loop) sound->waiting = true;
        else sd::Log::debug("sound: \"" + name + "\" is not made yet; this play is skipped");
        return sound;
    }
    sound->waiting = false;
    sound->source->play();
    return sound;
}

bool SoundMananger::takeClip(Sound& sound) {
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

void SoundMananger::Play(const std::string& name, float pitch) { start(name, pitch, false); }

Sound* SoundMananger::PlayLoop(const std::string& name, float pitch) { return start(name, pitch, true); }
