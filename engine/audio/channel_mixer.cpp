/*
 * Mixes raw chunks into SDL's audio stream on native builds, behind the function table that
 * channelMixer() returns. Callers set up channels through the table, and SDL calls mixChannels on
 * its audio thread to consume them. Both sides share the one State, so changes to a channel are
 * made under Lock once the device is running. A channel sounds while it has a chunk and either
 * bytes or loops left; finish() ends that and releases its effects.
 */
#ifndef __EMSCRIPTEN__
#include "engine/audio/channel_mixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sd {

namespace {

struct Effect {
    Mix_EffectFunc_t apply;
    Mix_EffectDone_t done;
    void* arg;
};

struct Channel {
    Mix_Chunk* chunk = nullptr;
    Uint8* at = nullptr;
    Uint32 left = 0;   // bytes still to play of this pass
    int loops = 0;     // -1: for ever
    bool paused = false;
    int volume = MIX_MAX_VOLUME;
    std::vector<Effect> effects;
};

struct State {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    std::vector<Channel> channels;
    std::vector<Uint8> scratch; // effects work on a copy of the chunk's bytes
};

State& state() {
    static State s;
    return s;
}

// SDL holds this same device lock while it runs the callback, so a holder never sees a channel
// half mixed. With no device open there is no callback to keep out, and the lock does nothing.
struct Lock {
    Lock() {
        if (state().device) SDL_LockAudioDevice(state().device);
    }
    ~Lock() {
        if (state().device) SDL_UnlockAudioDevice(state().device);
    }
};

bool valid(int channel) { return channel >= 0 && size_t(channel) < state().channels.size(); }

// Tells each effect that it is done, so its owner can release arg, then forgets them all.
void removeEffects(int index) {
    Channel& c = state().channels[size_t(index)];
    for (const Effect& e : c.effects)
        if (e.done) e.done(index, e.arg);
    c.effects.clear();
}

// Also runs on the audio thread when a chunk ends inside mixChannels, so the done callbacks may be
// called there. Volume and the paused flag are left as they were.
void finish(int index) { // a channel done playing, as by the end of its chunk or a halt
    Channel& c = state().channels[size_t(index)];
    c.chunk = nullptr;
    c.left = 0;
    c.loops = 0;
    removeEffects(index);
}

// Effects change the bytes in place, so they get a copy: the chunk's own bytes are needed again
// for the next loop or another channel.
void mixPart(int index, Channel& c, Uint8* out, const Uint8* in, Uint32 bytes) {
    if (!c.effects.empty()) {
        State& s = state();
        if (s.scratch.size() < bytes) s.scratch.resize(bytes); // only beyond the device's buffer
        std::memcpy(s.scratch.data(), in, bytes);
        for (const Effect& e : c.effects) e.apply(index, s.scratch.data(), int(bytes), e.arg);
        in = s.scratch.data();
    }
    SDL_MixAudioFormat(out, in, state().spec.format, bytes, c.volume);
}

void SDLCALL mixChannels(void*, Uint8* stream, int len) {
    State& s = state();
    // SDL_MixAudioFormat adds to what is already there, so the buffer must start as silence.
    std::memset(stream, s.spec.silence, size_t(len));
    for (size_t i = 0; i < s.channels.size(); ++i) {
        Channel& c = s.channels[i];
        if (!c.chunk || c.paused || (c.left == 0 && c.loops == 0)) continue;
        Uint32 index = 0, remaining = Uint32(len);
        Uint32 part = std::min(c.left, remaining);
        mixPart(int(i), c, stream, c.at, part);
        c.at += part;
        c.left -= part;
        index += part;
        remaining -= part;
        // Refills from the chunk's start until the buffer is full or the loops run out. With len
        // 4096, 1000 bytes left of a 1000-byte chunk and loops 1, it plays 1000 and 1000 more,
        // then finishes; the other 2096 bytes stay silent. loops counts the repeats after the
        // first pass. The alen test keeps an empty chunk from looping here for ever.
        while (c.left == 0 && c.loops != 0 && c.chunk->alen > 0 && remaining > 0) {
            if (c.loops > 0) --c.loops;
            c.at = c.chunk->abuf;
            c.left = c.chunk->alen;
            part = std::min(c.left, remaining);
            mixPart(int(i), c, stream + index, c.at, part);
            c.at += part;
            c.left -= part;
            index += part;
            remaining -= part;
        }
        if (c.left == 0 && c.loops == 0) finish(int(i));
    }
}

// Does nothing if a device is already open. SDL opens the device paused, so the channels and the
// scratch buffer are ready before the last call lets the callback run. Sizing scratch to the
// device's buffer here spares the audio thread an allocation.
int SDLCALL openAudioDevice(int frequency, Uint16 format, int channels, int chunksize, const char* device,
                            int allowedChanges) {
    State& s = state();
    if (s.device) return 0;
    SDL_AudioSpec want{};
    want.freq = frequency;
    want.format = format;
    want.channels = Uint8(channels);
    want.samples = Uint16(chunksize);
    want.callback = &mixChannels;
    s.device = SDL_OpenAudioDevice(device, 0, &want, &s.spec, allowedChanges);
    if (!s.device) return -1;
    s.channels.assign(MIX_CHANNELS, Channel{});
    s.scratch.assign(size_t(s.spec.size), 0);
    SDL_PauseAudioDevice(s.device, 0);
    return 0;
}

// -1 halts every channel. Idle channels are skipped, so effects registered on them survive.
int SDLCALL haltChannel(int channel) {
    Lock lock;
    for (size_t i = 0; i < state().channels.size(); ++i)
        if (channel == -1 || int(i) == channel) {
            Channel& c = state().channels[i];
            if (c.chunk && (c.left > 0 || c.loops != 0)) finish(int(i));
        }
    return 0;
}

void SDLCALL closeAudio() {
    State& s = state();
    if (!s.device) return;
    haltChannel(-1);
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
    // Halting skipped the idle channels, so effects still registered on those are released here,
    // once the callback can no longer run.
    for (size_t i = 0; i < s.channels.size(); ++i) removeEffects(int(i));
    s.channels.clear();
}

// A negative count only asks for the present number. When shrinking, the dropped channels are
// finished first so that their effects are told.
int SDLCALL allocateChannels(int count) {
    if (count < 0) return int(state().channels.size());
    Lock lock;
    State& s = state();
    for (size_t i = size_t(count); i < s.channels.size(); ++i) finish(int(i));
    s.channels.resize(size_t(count));
    return count;
}

// The samples stay the caller's: allocated is 0 and freeChunk deletes only the header. mem must
// outlive any playing of the chunk.
Mix_Chunk* SDLCALL quickLoadRaw(Uint8* mem, Uint32 len) {
    auto* chunk = new Mix_Chunk{};
    chunk->allocated = 0;
    chunk->abuf = mem;
    chunk->alen = len;
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

void SDLCALL freeChunk(Mix_Chunk* chunk) {
    if (!chunk) return;
    {
        // Channels still playing the chunk are finished before it goes, as the callback would
        // otherwise read freed memory.
        Lock lock;
        for (size_t i = 0; i < state().channels.size(); ++i)
            if (state().channels[i].chunk == chunk) finish(int(i));
    }
    delete chunk;
}

int SDLCALL playChannelTimed(int channel, Mix_Chunk* chunk, int loops, int) {
    if (!chunk || !valid(channel)) {
        SDL_SetError("no such channel or chunk");
        return -1;
    }
    Lock lock;
    Channel& c = state().channels[size_t(channel)];
    // Replacing a sounding chunk drops the channel's effects, so an effect meant for the new sound
    // must be registered after this call. Effects on an idle channel are kept.
    if (c.chunk && (c.left > 0 || c.loops != 0)) finish(channel);
    c.chunk = chunk;
    c.at = chunk->abuf;
    c.left = chunk->alen;
    c.loops = loops;
    c.paused = false;
    return channel;
}

// Returns the previous level; a negative level only asks. Levels above MIX_MAX_VOLUME are cut to
// it, and the setting carries over to later chunks on the channel.
int SDLCALL volume(int channel, int level) {
    if (!valid(channel)) return 0;
    Channel& c = state().channels[size_t(channel)];
    int previous = c.volume;
    if (level >= 0) {
        Lock lock;
        c.volume = std::min(level, MIX_MAX_VOLUME);
    }
    return previous;
}

// A paused channel still counts as playing, since its bytes or loops remain.
int SDLCALL playing(int channel) {
    if (!valid(channel)) return 0;
    Lock lock;
    const Channel& c = state().channels[size_t(channel)];
    return c.chunk && (c.left > 0 || c.loops != 0) ? 1 : 0;
}

void setPaused(int channel, bool paused) {
    Lock lock;
    for (size_t i = 0; i < state().channels.size(); ++i)
        if (channel == -1 || int(i) == channel) state().channels[i].paused = paused;
}
void SDLCALL pause(int channel) { setPaused(channel, true); }
void SDLCALL resume(int channel) { setPaused(channel, false); }

// Effects run in the order they were registered, each on the result of the one before.
int SDLCALL registerEffect(int channel, Mix_EffectFunc_t apply, Mix_EffectDone_t done, void* arg) {
    if (!valid(channel) || !apply) {
        SDL_SetError("no such channel or effect");
        return 0;
    }
    Lock lock;
    state().channels[size_t(channel)].effects.push_back({apply, done, arg});
    return 1;
}

int SDLCALL unregisterAllEffects(int channel) {
    if (!valid(channel)) return 0;
    Lock lock;
    removeEffects(channel);
    return 1;
}

} // namespace

const MixerLibrary* channelMixer() {
    // The entries are matched by position, so their order must follow the fields of MixerLibrary.
    static const MixerLibrary api{&openAudioDevice, &closeAudio, &allocateChannels, &quickLoadRaw, &freeChunk,
                                  &playChannelTimed, &haltChannel, &volume,           &playing,     &pause,
                                  &resume,           &registerEffect, &unregisterAllEffects};
    return &api;
}

} // namespace sd
#endif
