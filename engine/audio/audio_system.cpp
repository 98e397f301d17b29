/*
 * Keeps the table of voices and mirrors it to the back end. Sources call play, stop and
 * volumeChanged, which update the table first and touch the back end only once the device is open.
 * The engine then drives the rest: animate advances the clock and retires ended voices, endFrame
 * opens the device, and shutdown closes it. An inactive voice keeps its slot, because a voice's
 * index is also its number on the device.
 */
#include "engine/audio/audio_system.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/audio/sdl_audio_backend.hpp"
#include "engine/audio/sdl_mixer_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"

#include <algorithm>

namespace sd {

namespace {
std::unique_ptr<AudioBackend> makeBackend(AudioSystem::Device device) {
#ifdef __EMSCRIPTEN__
    if (device == AudioSystem::Device::SdlMixer) return std::make_unique<SdlAudioBackend>();
#else
    if (device == AudioSystem::Device::SdlMixer) return std::make_unique<SdlMixerBackend>();
#endif
    return std::make_unique<NullAudioBackend>();
}
} // namespace

AudioSystem::AudioSystem(Device device) : AudioSystem(makeBackend(device)) {}

// A null back end is replaced by the silent one, so m_backend can be used without a check.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    m_voices.reserve(32);
}

AudioSystem::~AudioSystem() {
    if (m_deviceOpen) m_backend->close();
}

void AudioSystem::setMasterVolume(float volume) {
    float clamped = volume > 0 ? (volume < 1 ? volume : 1.0f) : 0.0f;
    if (clamped == m_master) return;
    m_master = clamped;
    if (!m_deviceOpen) return;
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].active) m_backend->setVolume(int(i), m_voices[i].volume * m_master);
}

int AudioSystem::activeVoices() const {
    return int(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.active; }));
}

int AudioSystem::activeVoices(std::string_view clip) const {
    return int(std::count_if(m_voices.begin(), m_voices.end(),
                             [clip](const Voice& v) { return v.active && v.clip->name() == clip; }));
}

// A source keeps its voice number after its clip runs out, and the slot may since have gone to
// another source. Both the active flag and the owner must therefore match.
bool AudioSystem::owns(const AudioSource& source) const {
    if (source.m_voice < 0 || size_t(source.m_voice) >= m_voices.size()) return false;
    const Voice& v = m_voices[size_t(source.m_voice)];
    return v.active && v.owner == source.objectId();
}

// Takes the lowest idle slot and grows the table only when all are busy. Growing can move the
// voices, so take references after this call.
int AudioSystem::freeVoice() {
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (!m_voices[i].active) return int(i);
    m_voices.emplace_back();
    return int(m_voices.size() - 1);
}

// Reads the clip's name from the voice, so callers must record before they reset the clip.
void AudioSystem::record(AudioEvent::Kind kind, const Voice& voice, int index, bool restarted, uint64_t frame) {
    if (!m_recorder) return;
    AudioEvent e;
    e.kind = kind;
    e.clip = voice.clip ? voice.clip->name() : std::string();
    e.volume = voice.volume;
    e.pitch = voice.pitch;
    e.loop = voice.loop;
    e.frame = frame;
    e.voice = index;
    e.restarted = restarted;
    m_recorder(e);
}

// A source that still owns a sounding voice reuses it, which restarts the clip instead of layering
// it. The settings are copied into the voice, so a later change of pitch, loop or clip waits for
// the next play. The source must have a clip, as AudioSource::play checks.
void AudioSystem::play(AudioSource& source) {
    bool restart = owns(source);
    int index = restart ? source.m_voice : freeVoice();
    Voice& v = m_voices[size_t(index)];
    v.owner = source.objectId();
    v.clip = source.m_clip;
    v.volume = source.m_volume;
    float pitch = source.m_pitch == source.m_pitch ? source.m_pitch : 1.0f; // NaN plays at 1
    v.pitch = std::clamp(pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch);
    v.loop = source.m_loop;
    v.active = true;
    v.startedAt = m_clock;
    // A clip of 44100 samples lasts 1 s, so at pitch 2 the voice ends after 0.5 s. The clamp above
    // keeps the divisor above zero.
    v.length = v.clip->duration() / v.pitch;
    source.m_voice = index;
    if (m_deviceOpen) m_backend->play(index, v.clip, v.pitch, v.volume * m_master, v.loop);
    record(AudioEvent::Kind::Play, v, index, restart, source.scene().engine().frameCount());
}

void AudioSystem::stop(AudioSource& source) {
    if (!owns(source)) return;
    Voice& v = m_voices[size_t(source.m_voice)];
    v.active = false;
    if (m_deviceOpen) m_backend->stop(source.m_voice);
    record(AudioEvent::Kind::Stop, v, source.m_voice, false, source.scene().engine().frameCount());
    v.clip.reset();
}

void AudioSystem::volumeChanged(AudioSource& source) {
    if (!owns(source)) return;
    Voice& v = m_voices[size_t(source.m_voice)];
    v.volume = source.m_volume;
    if (m_deviceOpen) m_backend->setVolume(source.m_voice, v.volume * m_master);
}

// The clock moves before the voices are checked, so a clip can end in the frame that reaches its
// length. A voice that runs out this way records no Stop event; only a silenced one does.
void AudioSystem::animate(Engine& engine, float, float unscaledDt) {
    if (!m_paused) m_clock += double(unscaledDt);
    for (size_t i = 0; i < m_voices.size(); ++i) {
        Voice& v = m_voices[i];
        if (!v.active) continue;
        // A destroyed source is silenced now, not at the end of the frame; one that never woke
        // gets no onDestroy at all.
        if (!ObjectRegistry::resolve(v.owner)) {
            v.active = false;
            if (m_deviceOpen) m_backend->stop(int(i));
            record(AudioEvent::Kind::Stop, v, int(i), false, engine.frameCount());
        } else if (!v.loop && m_clock - v.startedAt >= v.length) {
            v.active = false; // the device lets the tail ring out on its own
        }
        if (!v.active) v.clip.reset();
    }
}

void AudioSystem::endFrame(Engine& engine) {
    if (!m_deviceTried && engine.frameCount() >= 1) openDevice();
}

// Runs once, whatever the outcome. If the device fails, the silent back end takes its place, so
// m_deviceOpen still becomes true while audible() turns false. The pause state goes first, then
// the voices already active are started.
void AudioSystem::openDevice() {
    m_deviceTried = true;
    if (!m_backend->open()) {
        m_backend = std::make_unique<NullAudioBackend>();
        m_backend->open();
    }
    m_deviceOpen = true;
    if (m_paused) m_backend->pause(true);
    for (size_t i = 0; i < m_voices.size(); ++i) {
        const Voice& v = m_voices[i];
        if (v.active) m_backend->play(int(i), v.clip, v.pitch, v.volume * m_master, v.loop);
    }
}

void AudioSystem::appPaused(Engine&, bool paused) {
    m_paused = paused;
    if (m_deviceOpen) m_backend->pause(paused);
}

// Clearing m_deviceOpen keeps the destructor from closing the back end a second time.
// m_deviceTried stays set, so endFrame won't open it again.
void AudioSystem::shutdown(Engine&) {
    if (m_deviceOpen) m_backend->close();
    m_deviceOpen = false;
    for (auto& v : m_voices) {
        v.active = false;
        v.clip.reset();
    }
}

float AudioListener::volume() {
    Engine* e = Engine::current();
    AudioSystem* a = e ? e->system<AudioSystem>() : nullptr;
    return a ? a->masterVolume() : 1.0f;
}

void AudioListener::setVolume(float volume) {
    Engine* e = Engine::current();
    AudioSystem* a = e ? e->system<AudioSystem>() : nullptr;
    if (!a) {
        Log::warn("audio: no audio system to take the master volume");
        return;
    }
    a->setMasterVolume(volume);
}

} // namespace sd
