// Cost of streaming the music loops as they play: one second of each loop read through its own
// reader, as a voice on the audio thread reads it. Prints each loop's median and its share of a
// core while it plays, and the cost of making the whole table (each clip's pass for its scale,
// the clips' worker's part of start-up). `--dump DIR` instead writes every clip's samples to DIR/NAME.pcm, so a
// change to the synthesiser can be checked byte for byte against the samples before it.
#include "engine/audio/audio_clip.hpp"
#include "engine/core/log.hpp"
#include "presentation/sounds.hpp"
#include "bench/median_report.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

sd::ClipPtr clipNamed(const std::string& name) {
    static const std::vector<Sound> sounds = gameSounds();
    for (const Sound& s : sounds)
        if (s.name == name) return s.clip;
    return nullptr;
}

void BM_StreamOneSecond(benchmark::State& state, const char* name) {
    sd::ClipPtr clip = clipNamed(name);
    if (!clip) {
        state.SkipWithError("no such clip");
        return;
    }
    auto reader = clip->reader();
    std::vector<int16_t> block(1024);
    for (auto _ : state) {
        size_t left = sd::AudioClip::kSampleRate;
        while (left > 0) {
            size_t got = reader->read(block.data(), std::min(left, block.size()));
            if (got < std::min(left, block.size())) reader->rewind(); // loops start over, as the mixer's do
            left -= got;
        }
        benchmark::DoNotOptimize(block.data());
    }
}

BENCHMARK_CAPTURE(BM_StreamOneSecond, Music1, "Music1")->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK_CAPTURE(BM_StreamOneSecond, Music2, "Music2")->Unit(benchmark::kMicrosecond)->MinTime(0.3);
BENCHMARK_CAPTURE(BM_StreamOneSecond, Music3, "Music3")->Unit(benchmark::kMicrosecond)->MinTime(0.3);

void BM_MakeAllClips(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(makeGameClips());
}
BENCHMARK(BM_MakeAllClips)->Unit(benchmark::kMicrosecond)->MinTime(0.3);

int dump(const char* dir) {
    for (const Sound& s : gameSounds()) {
        if (!s.clip) continue;
        std::vector<int16_t> samples = s.clip->allSamples();
        std::string path = std::string(dir) + "/" + s.name + ".pcm";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(samples.data(), sizeof(int16_t), samples.size(), f) != samples.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        std::printf("%s: %zu samples\n", s.name.c_str(), samples.size());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    sd::Log::setLevel(sd::LogLevel::Warning);
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return dump(argv[2]);
    bench::runWithMedians(argc, argv, 9, [](bench::Medians& m) {
        std::printf("\nmedians: one second of each loop streamed\n");
        double total = 0;
        for (const char* name : {"Music1", "Music2", "Music3"}) {
            double us = m[std::string("BM_StreamOneSecond/") + name];
            total += us;
            std::printf("  %-8s %8.1f us, %.2f %% of a core while it plays\n", name, us, us / 1e4);
        }
        std::printf("  all three %8.1f us\n", total);
        std::printf("making every clip: %.1f us\n", m["BM_MakeAllClips"]);
    });
    return 0;
}
