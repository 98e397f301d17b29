#pragma once
// The channel mixer the mixer back end plays on: our own, over SDL's audio device, with the
// entry points and arithmetic of the mixer library as the back end uses it (channels of raw
// chunks mixed in channel order by SDL_MixAudioFormat at each channel's volume, effects before
// the volume, loops wrapping inside one buffer). The same bytes reach the device, and the
// library's decoders, some fifteen libraries the game never needs, are not loaded.
#include "engine/audio/mixer_library.hpp"

namespace sd {

const MixerLibrary* channelMixer();

} // namespace sd
