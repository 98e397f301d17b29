/*
 * Builds clips and hands out readers over their samples. A clip holds its samples, or just a
 * length, with or without a maker that produces samples on demand; reading chooses between them by
 * whether the maker is set. Clips are const behind ClipPtr, so the factories fill in the private
 * fields before returning.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace sd {

namespace {
std::atomic<uint64_t> s_nextClipId{1};

// Refers to the clip's own vector, so the clip must outlive the reader. m_at never passes the
// size, which keeps the subtraction below from wrapping.
class VectorReader final : public SampleReader {
public:
    explicit VectorReader(const std::vector<int16_t>& samples) : m_samples(samples) {}
    size_t read(int16_t* out, size_t count) override {
        size_t n = std::min(count, m_samples.size() - m_at);
        std::copy_n(m_samples.begin() + std::ptrdiff_t(m_at), n, out);
        m_at += n;
        return n;
    }
    size_t skip(size_t count) override {
        size_t n = std::min(count, m_samples.size() - m_at);
        m_at += n;
        return n;
    }
    void rewind() override { m_at = 0; }

private:
    const std::vector<int16_t>& m_samples;
    size_t m_at = 0;
};
} // namespace

// Reads and discards in blocks: 600 samples go as 256, 256 and 88. A read of 0 means the clip has
// ended; without that break the loop would never finish.
size_t SampleReader::skip(size_t count) {
    int16_t scratch[256];
    size_t done = 0;
    while (done < count) {
        size_t got = read(scratch, std::min(count - done, std::size(scratch)));
        done += got;
        if (got == 0) break;
    }
    return done;
}

// m_length is taken from the member, not the moved-from parameter, so m_samples must stay declared
// before it.
AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_length(m_samples.size()), m_id(s_nextClipId++) {}

ClipPtr AudioClip::standIn(std::string name, size_t sampleCount) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<int16_t>{});
    clip->m_length = sampleCount;
    return clip;
}

ClipPtr AudioClip::streamed(std::string name, size_t sampleCount, ReaderMaker makeReader) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<int16_t>{});
    clip->m_length = sampleCount;
    clip->m_makeReader = std::move(makeReader);
    return clip;
}

std::unique_ptr<SampleReader> AudioClip::reader() const {
    if (m_makeReader) return m_makeReader();
    return std::make_unique<VectorReader>(m_samples);
}

std::vector<int16_t> AudioClip::allSamples() const {
    if (!m_makeReader) return m_samples;
    std::vector<int16_t> out(m_length);
    // Cut down to what the reader really gave, should it end before the declared length.
    out.resize(reader()->read(out.data(), out.size()));
    return out;
}

ClipPtr AudioClip::make(std::string name, std::vector<int16_t> samples) {
    return std::make_shared<const AudioClip>(std::move(name), std::move(samples));
}

ClipPtr AudioClip::fromFloat(std::string name, const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        float s = samples[i];
        if (!(s > -1.0f)) s = -1.0f; // also catches NaN
        if (s > 1.0f) s = 1.0f;
        // 0.5 gives 16383.5 and rounds to 16384; -1 gives -32767, so -32768 never comes out.
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    return make(std::move(name), std::move(pcm));
}

} // namespace sd
