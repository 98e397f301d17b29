#pragma once
// SoundMananger: every sound of a scene, played by name through the live `instance`. Each
// `Sound` gets one audio source when the manager wakes, so playing a sound that still sounds
// restarts it instead of layering a copy. A second live manager destroys its own object. A name
// missing from the table is reported once per name and plays nothing; the game goes on.
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/core.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One named sound of the table (filled by the level, as in a scene editor).
struct Sound {
    std::string name;
    sd::ClipPtr clip;
    float volume = 1;
    float pitch = 1; // the pitch of its last play
    sd::Ref<sd::AudioSource> source; // created when the manager wakes
    // Takes the clip at the first play when `clip` is empty (clips made in the background); null
    // while it is not made yet.
    std::function<sd::ClipPtr()> load;
    bool waiting = false; // a loop asked for before its clip was made: it starts when the clip is
};

class SoundMananger : public sd::Behaviour<SoundMananger> {
public:
    static inline sd::Ref<SoundMananger> instance;

    std::vector<Sound> sounds;

    void awake() override;
    void update() override;

    // Plays the named sound once from its start at `pitch`.
    void Play(std::string_view name, float pitch);
    // The same with looping on; the record lets the caller drive its source. Null when missing.
    Sound* PlayLoop(std::string_view name, float pitch);

    // The first record of that exact name, or null.
    Sound* find(std::string_view name);

private:
    Sound* start(std::string_view name, float pitch, bool loop);
    bool takeClip(Sound& sound);

    std::vector<std::string> m_reportedMissing;
};
