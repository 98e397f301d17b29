/*
 * Looks up the mixer library's functions at run time and hands them out as one table.
 * SharedLibrary opens the library and each bind fills one pointer by its exported name, so callers
 * get either the whole table or null.
 */
#ifndef __EMSCRIPTEN__ // the browser build has no mixer library: sdl_audio_backend.cpp serves there
#include "engine/audio/mixer_library.hpp"

#include "engine/core/shared_library.hpp"

namespace sd {

const MixerLibrary* mixerLibrary() {
    static SharedLibrary library("the game runs silent", {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"});
    static MixerLibrary api;
    bool ok = library.load([](SharedLibrary& l) {
        // The && chain stops at the first name that fails to bind, and the result is then null
        // rather than a partly filled table.
        return l.bind(api.openAudioDevice, "Mix_OpenAudioDevice") && l.bind(api.closeAudio, "Mix_CloseAudio") &&
               l.bind(api.allocateChannels, "Mix_AllocateChannels") && l.bind(api.quickLoadRaw, "Mix_QuickLoad_RAW") &&
               l.bind(api.freeChunk, "Mix_FreeChunk") && l.bind(api.playChannelTimed, "Mix_PlayChannelTimed") &&
               l.bind(api.haltChannel, "Mix_HaltChannel") && l.bind(api.volume, "Mix_Volume") &&
               l.bind(api.playing, "Mix_Playing") && l.bind(api.pause, "Mix_Pause") && l.bind(api.resume, "Mix_Resume") &&
               l.bind(api.registerEffect, "Mix_RegisterEffect") &&
               l.bind(api.unregisterAllEffects, "Mix_UnregisterAllEffects");
    });
    return ok ? &api : nullptr;
}

} // namespace sd
#endif
