#pragma once
// AudioSystem: the engine's mixer desk. It keeps one voice per sounding AudioSource (voice n is
// the back end's channel n) and the master volume, which scales every voice like a listener's
// volume. Its own clock runs on unscaled frame time and stops while the app is paused, so a clip
// ends after its length divided by its pitch, the same in every headless run. The device opens
// after the first frame (start-up never waits for audio); voices started before that join then.
#include "engine/audio/audio_backend.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd {

class AudioSource;

struct AudioEvent {
    enum class Kind { Play, Stop };
    Kind kind = Kind::Play;
    std::string clip;
    float volume = 1;   // the source's volume (before the master volume)
    float pitch = 1;
    bool loop = false;
    uint64_t frame = 0;
    int voice = -1;
    bool restarted = false; // a play that cut its own voice short
};

class AudioSystem : public EngineSystem {
public:
    enum class Device { Null, SdlMixer };

    explicit AudioSystem(Device device = Device::Null);
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;

    float masterVolume() const { return m_master; }
    void setMasterVolume(float volume);

    // Voices sounding now (all sources, or those playing the named clip).
    int activeVoices() const;
    int activeVoices(std::string_view clip) const;
    bool deviceOpen() const { return m_deviceOpen; }
    // Whether sound can be heard: a real device, open or still to be opened. Clips are made only
    // then; elsewhere stand-ins of the same lengths do.
    bool audible() const { return m_backend->audible(); }
    double audioTime() const { return m_clock; }

    using Recorder = std::function<void(const AudioEvent&)>;
    void setRecorder(Recorder recorder) { m_recorder = std::move(recorder); }

    void animate(Engine&, float dt, float unscaledDt) override;
    void endFrame(Engine& engine) override;
    void appPaused(Engine&, bool paused) override;
    void shutdown(Engine&) override;

private:
    friend class AudioSource;
    struct Voice {
        ObjectId owner;
        ClipPtr clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool active = false;
        double startedAt = 0;
        double length = 0;
    };

    void play(AudioSource& source);
    void stop(AudioSource& source);
    void volumeChanged(AudioSource& source);
    bool owns(const AudioSource& source) const;
    int freeVoice();
    void record(AudioEvent::Kind kind, const Voice& voice, int index, bool restarted, uint64_t frame);
    void openDevice();

    std::unique_ptr<AudioBackend> m_backend;
    std::vector<Voice> m_voices;
    Recorder m_recorder;
    float m_master = 1;
    double m_clock = 0;
    bool m_paused = false;
    bool m_deviceOpen = false;
    bool m_deviceTried = false;
};

// The master volume of the current engine's audio system, for game code.
struct AudioListener {
    static float volume();
    static void setVolume(float volume);
};

} // namespace sd
