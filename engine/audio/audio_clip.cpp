#include "engine/audio/audio_clip.hpp"

#include <atomic>
#include <cmath>

namespace sd {

namespace {
std::atomic<uint64_t> s_nextClipId{1};
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_length(m_samples.size()), m_id(s_nextClipId++) {}

ClipPtr AudioClip::standIn(std::string name, size_t sampleCount) {
    auto clip = std::make_shared<AudioClip>(std::move(name), std::vector<int16_t>{});
    clip->m_length = sampleCount;
    return clip;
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
        pcm[i] = int16_t(std::lround(s * 32767.0f));
    }
    return make(std::move(name), std::move(pcm));
}

} // namespace sd
