/*
 * Keeps a pool of short-lived particles, feeds it from a timed rate and draws it. play() restarts
 * the cycle and emits the burst; each simulate() step then adds what the rate has earned, ages and
 * moves the particles, and rebuilds m_bounds for worldBounds() to report. New particles go through
 * emit(), which holds their number to settings.maxParticles. The registry entry made in awake() is
 * how the render system finds the emitter to step it.
 */
#include "engine/render/particle_emitter.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/registry.hpp"

#include <algorithm>
#include <cmath>

namespace sd {

// The registry holds raw pointers, so the entry must be gone before the memory is. Removing an
// absent item does nothing, so this may follow onDestroy() or a life without awake().
ParticleEmitter::~ParticleEmitter() { Registry<ParticleEmitter>::remove(this); }

void ParticleEmitter::onDestroy() {
    Renderer::onDestroy();
    Registry<ParticleEmitter>::remove(this);
}

void ParticleEmitter::awake() {
    Renderer::awake();
    Registry<ParticleEmitter>::add(this);
    // Takes one number from the engine's generator, so the order in which emitters wake is part of
    // what makes a run repeat.
    m_random.reseed(scene().engine().random().nextU32());
    reserveParticles();
}

void ParticleEmitter::reserveParticles() {
    size_t most = size_t(std::max(settings.maxParticles, 0));
    if (m_particles.capacity() < most) m_particles.reserve(most);
}

void ParticleEmitter::onEnable() {
    if (settings.playOnAwake) play();
}

void ParticleEmitter::onDisable() {
    m_playing = false;
    m_particles.clear();
}

// Particles still alive from an earlier cycle stay and count against the cap, so the burst may
// come out smaller.
void ParticleEmitter::play() {
    m_playing = true;
    m_time = 0;
    m_toEmit = 0;
    emit(settings.burst);
}

void ParticleEmitter::stop(bool clearParticles) {
    m_playing = false;
    if (clearParticles) m_particles.clear();
}

void ParticleEmitter::emit(int count) {
    // What does not fit is dropped, not queued: with 498 alive and a cap of 500, emit(10) adds 2.
    // A negative count adds none.
    for (int i = 0; i < count && int(m_particles.size()) < settings.maxParticles; ++i) spawn();
}

void ParticleEmitter::spawn() {
    Particle p;
    float half = settings.spread * 0.5f;
    float angle = (settings.direction + m_random.range(-half, half)) * kDegToRad;
    float speed = m_random.range(settings.speedMin, settings.speedMax);
    Vec2 velocity{std::cos(angle) * speed, std::sin(angle) * speed};
    Vec2 offset;
    if (settings.shapeRadius > 0) {
        // The square root spreads the starts evenly over the disc's area: a quarter of the draws
        // fall within half the radius, as a quarter of the area does.
        float r = settings.shapeRadius * std::sqrt(m_random.value());
        float a = m_random.range(0, 2 * kPi);
        offset = {std::cos(a) * r, std::sin(a) * r};
    }
    if (settings.worldSpace && awoken()) {
        Affine world = worldAffine();
        p.position = world.apply(offset);
        // Only the emitter's rotation reaches the velocity, so its scale moves the starting points
        // but leaves the speed alone.
        p.velocity = Affine::rotate(transform().eulerZ()).applyVector(velocity);
    } else {
        p.position = offset;
        p.velocity = velocity;
    }
    // The floor keeps the division by lifetime in drawWorld() away from zero.
    p.lifetime = std::max(0.01f, m_random.range(settings.lifetimeMin, settings.lifetimeMax));
    p.size = m_random.range(settings.sizeMin, settings.sizeMax);
    m_particles.push_back(p);
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0) return;
    if (m_playing) {
        m_time += dt;
        bool running = settings.looping || m_time <= settings.duration;
        if (running) {
            // A rate from a runaway speed factor may be huge or not finite: never more than the
            // emitter can hold in one frame, and never an undefined float-to-int conversion.
            float rate = settings.emissionRate;
            if (std::isfinite(rate) && rate > 0) m_toEmit += rate * dt;
            m_toEmit = std::min(m_toEmit, float(std::max(settings.maxParticles, 0)));
            // The fraction is carried over: at 10 per second and steps of 0.016 s each step earns
            // 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
            int n = int(m_toEmit);
            m_toEmit -= float(n);
            emit(n);
        } else {
            m_playing = false;
        }
    }
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    float biggest = 0;
    float keep = settings.drag > 0 ? std::max(0.0f, 1.0f - settings.drag * dt) : 1.0f;
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still stepped
            // in this pass. The order of particles is not kept.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity.y -= settings.gravity * dt;
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        lo = {std::min(lo.x, p.position.x), std::min(lo.y, p.position.y)};
        hi = {std::max(hi.x, p.position.x), std::max(hi.y, p.position.y)};
        biggest = std::max(biggest, p.size * std::max(1.0f, settings.endSizeFactor));
        ++i;
    }
    // Padded by the largest size a particle can reach. With none alive the box stays inside out,
    // which the render system's culling takes as out of view.
    m_bounds = {{lo.x - biggest, lo.y - biggest}, {hi.x + biggest, hi.y + biggest}};
}

void ParticleEmitter::drawWorld(Draw& draw) {
    if (m_particles.empty()) return;
    // The changed transform is not put back: the caller sets it anew before each renderer.
    if (!settings.worldSpace) draw.setTransform(draw.transform() * worldAffine());
    draw.setTint(Color::white());
    for (const Particle& p : m_particles) {
        float t = p.age / p.lifetime;
        Color c = lerp(settings.startColor, settings.endColor, t);
        float size = p.size * lerp(1.0f, settings.endSizeFactor, t);
        if (settings.particleShape == ParticleShape::Square) draw.rect(p.position, {size, size}, c);
        else draw.dot(p.position, size * 0.5f, c);
    }
}

bool ParticleEmitter::worldBounds(WorldBounds& out) const {
    if (!settings.worldSpace) return false;
    out = m_bounds;
    return true;
}

} // namespace sd
