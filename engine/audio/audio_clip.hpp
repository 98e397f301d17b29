#pragma once
// AudioClip: a named, immutable stretch of mono 16-bit PCM at kSampleRate, made in code (synth.hpp).
// Sources share clips through ClipPtr. Every clip gets an id no other clip of the run shares, so the
// mixer's per-clip caches never serve the samples of a freed clip whose address was reused.
// A streamed clip holds no samples: each voice that plays it reads them from a SampleReader of its
// own as they are heard (long music loops would otherwise be megabytes each).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sd {

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

// A clip's samples in order, from its first; used by one voice at a time, on any one thread.
class SampleReader {
public:
    virtual ~SampleReader() = default;
    // Writes up to `count` next samples; fewer only at the clip's end.
    virtual size_t read(int16_t* out, size_t count) = 0;
    // Moves past up to `count` next samples, as reading them would; fewer only at the clip's end.
    // For a voice nobody hears: a reader that makes its samples skips the making.
    virtual size_t skip(size_t count);
    // Back to the first sample.
    virtual void rewind() = 0;
};
using ReaderMaker = std::function<std::unique_ptr<SampleReader>()>;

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
    // A clip of `sampleCount` samples that `makeReader` produces as they are read.
    static ClipPtr streamed(std::string name, size_t sampleCount, ReaderMaker makeReader);

    const std::string& name() const { return m_name; }
    // Empty for a stand-in and for a streamed clip (read it through reader() or allSamples()).
    const std::vector<int16_t>& samples() const { return m_samples; }
    size_t sampleCount() const { return m_samples.size(); } // held, as samples()
    double duration() const { return double(m_length) / kSampleRate; }
    bool isStandIn() const { return m_length != m_samples.size() && !m_makeReader; }
    bool isStreamed() const { return bool(m_makeReader); }
    // A reader at the first sample: the clip's own for a streamed clip, else over its samples.
    std::unique_ptr<SampleReader> reader() const;
    // Every sample, read whole (a streamed clip's are made here; a stand-in has none).
    std::vector<int16_t> allSamples() const;
    uint64_t id() const { return m_id; }

private:
    std::string m_name;
    std::vector<int16_t> m_samples;
    size_t m_length;
    uint64_t m_id;
    ReaderMaker m_makeReader;
};

} // namespace sd
