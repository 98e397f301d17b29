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
    if (!sound->clip && sound->load) {
        sound->clip = sound->load();
        sound->source->setClip(sound->clip);
    }
    sound->pitch = pitch;
    sound->source->setPitch(pitch);
    if (loop) sound->source->setLoop(true);
    sound->source->play();
    return sound;
}

void SoundMananger::Play(const std::string& name, float pitch) { start(name, pitch, false); }

Sound* SoundMananger::PlayLoop(const std::string& name, float pitch) { return start(name, pitch, true); }
