#pragma once
// synth: the game's sounds made in code. A Tone is one voice (a wave with an envelope, optionally
// gliding and with vibrato); tones become clips alone, stacked (chord, layer), in a row (sequence)
// or as looping music (phrase). Every release lies inside the sound's own length, so each clip
// ends in silence and a phrase loops without a click. Noise is seeded: the same call, the same clip.
#include "engine/audio/audio_clip.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sd::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level in 0..1.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.08f;
    float sustain = 0.6f;
    float release = 0.08f;
};

struct Tone {
    float hz = 440;
    float toHz = 0;            // glide target (exponential over the whole length); 0: no glide
    float seconds = 0.2f;
    Wave wave = Wave::Sine;
    Envelope envelope{};
    float volume = 0.8f;       // peak level, 0..1
    float vibratoHz = 0;
    float vibratoSemitones = 0;
    float brightness = 1;      // noise only: 1 is white, towards 0 ever darker
    uint32_t seed = 1;         // noise only
};

// Float samples at AudioClip::kSampleRate.
std::vector<float> render(const Tone& tone);
// How many samples render(tone) gives, without rendering.
size_t sampleCount(const Tone& tone);
ClipPtr clip(std::string name, const Tone& tone);

ClipPtr tone(std::string name, float hz, float seconds, Wave wave = Wave::Sine, Envelope envelope = {},
             float volume = 0.8f);
ClipPtr sweep(std::string name, float fromHz, float toHz, float seconds, Wave wave = Wave::Sine,
              Envelope envelope = {}, float volume = 0.8f);
ClipPtr noiseBurst(std::string name, float seconds, float brightness = 1.0f,
                   Envelope envelope = {0.002f, 0.05f, 0.3f, 0.1f}, float volume = 0.6f, uint32_t seed = 1);
// The notes sound together; `volume` is the level of the whole chord.
ClipPtr chord(std::string name, const std::vector<float>& hz, float seconds, Wave wave = Wave::Sine,
              Envelope envelope = {}, float volume = 0.8f);

// Clips one after another, `gapSeconds` of silence between them.
ClipPtr sequence(std::string name, const std::vector<ClipPtr>& parts, float gapSeconds = 0);
// Clips mixed from the same start; the sum is scaled down only if it would clip.
ClipPtr layer(std::string name, const std::vector<ClipPtr>& parts);

// Pitches: "A4" is 440 Hz; sharps "C#5", flats "Bb3"; MIDI note 69 is A4. A bad name logs a
// warning and gives 0 (a rest).
float noteHz(std::string_view note);
float midiHz(int midiNote);

// Music on a beat grid. A note with hz 0 is a rest.
struct Note {
    float hz = 0;
    float beats = 1;
};
// "C4 E4 G4:2 - C5:0.5": names as noteHz, "-" a rest, ":N" a length in beats (else defaultBeats).
std::vector<Note> notes(std::string_view text, float defaultBeats = 1);

struct Voice {
    std::vector<Note> notes;
    Wave wave = Wave::Triangle;
    Envelope envelope{0.01f, 0.1f, 0.5f, 0.06f};
    float volume = 0.3f;
};
// Lasts exactly the longest voice's beats at `bpm`; shorter voices are silent at the end.
ClipPtr phrase(std::string name, float bpm, const std::vector<Voice>& voices);
// How many samples phrase() gives, without rendering.
size_t phraseSampleCount(float bpm, const std::vector<Voice>& voices);
// phrase()'s samples scaled so the loudest is at `peak`, in a streamed clip: they are made as a
// voice plays them, never held whole. One pass over the phrase here finds the scale.
ClipPtr streamedPhrase(std::string name, float bpm, const std::vector<Voice>& voices, float peak);

// Tones laid out at sample offsets, each at a gain, for a streamed clip: every sample is the sum
// of the tones sounding then, in the order they were added, as when each is rendered and added
// into one float buffer. Making the clip takes one pass over the sum (for its scale), and leaves
// the arrangement empty.
class Arrangement {
public:
    struct Score;
    Arrangement();
    ~Arrangement();
    Arrangement(Arrangement&&) noexcept;
    Arrangement& operator=(Arrangement&&) noexcept;

    // At most `maxLength` samples of the tone are kept.
    void add(const Tone& tone, size_t atSample, float gain = 1.0f, size_t maxLength = SIZE_MAX);
    // The end of the last tone, unless set.
    size_t length() const;
    void setLength(size_t samples);
    // The sum scaled so its loudest sample is at `peak` (silence stays silence).
    ClipPtr streamed(std::string name, float peak);
    // As streamedPhrase(): a sum that would clip is scaled to fit, then the 16-bit samples are
    // brought to `peak`.
    ClipPtr streamedPhrase(std::string name, float peak);

private:
    std::shared_ptr<Score> finishedScore();
    std::shared_ptr<Score> m_score;
};

} // namespace sd::synth
