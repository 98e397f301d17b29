#pragma once
// The SDL_mixer functions the mixer back end calls, bound when audio first opens (after the
// first frame) rather than loaded with the program.
#include <SDL_mixer.h>

namespace sd {

struct MixerLibrary {
    decltype(&::Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) playChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_Playing) playing = nullptr;
    decltype(&::Mix_Pause) pause = nullptr;
    decltype(&::Mix_Resume) resume = nullptr;
    decltype(&::Mix_RegisterEffect) registerEffect = nullptr;
    decltype(&::Mix_UnregisterAllEffects) unregisterAllEffects = nullptr;
};

// Null (after one warning line) when the library or one of its functions cannot be had.
const MixerLibrary* mixerLibrary();

} // namespace sd
