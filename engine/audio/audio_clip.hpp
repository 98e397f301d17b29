#pragma once
// AudioClip: a named, immutable stretch of mono 16-bit PCM at kSampleRate, made in code (synth.hpp).
// Sources share clips through ClipPtr. Every clip gets an id no other clip of the run shares, so the
// mixer's per-clip caches never serve the samples of a freed clip whose address was reused.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sd {

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<int16_t> samples);
    static ClipPtr make(std::string name, std::vector<int16_t> samples);
    // Samples in [-1, 1]; anything beyond is clipped.
    static ClipPtr fromFloat(std::string name, const std::vector<float>& samples);
    // A clip of that length with no samples, for where nothing can be heard (headless, no
    // device): voices start and end as with the real clip, and nothing was synthesised.
    static ClipPtr standIn(std::string name, size_t sampleCount);

    const std::string& name() const { return m_name; }
    const std::vector<int16_t>& samples() const { return m_samples; }
    size_t sampleCount() const { return m_samples.size(); }
    double duration() const { return double(m_length) / kSampleRate; }
    bool isStandIn() const { return m_length != m_samples.size(); }
    uint64_t id() const { return m_id; }

private:
    std::string m_name;
    std::vector<int16_t> m_samples;
    size_t m_length;
    uint64_t m_id;
};

} // namespace sd
