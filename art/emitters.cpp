/*
 * Copies a preset's particle settings and draw order onto an emitter.
 */
#include "art/emitters.hpp"

namespace art {

void EmitterLook::applyTo(sd::ParticleEmitter& emitter) const {
    emitter.settings = particles;
    emitter.setSortingOrder(sortingOrder);
}

} // namespace art
