#pragma once
// ParticleEmitter: particles drawn from code. play() (re)starts a cycle of `duration` seconds with
// `burst` particles at once, then `emissionRate` per second (looping cycles run until stop());
// emit(n) adds n at once, playing or not. Showing the object plays it when playOnAwake is set and
// hiding it ends its particles. Its random source is seeded from the engine's, so a run repeats.
#include "engine/core/random.hpp"
#include "engine/render/renderer.hpp"

#include <vector>

namespace sd {

enum class ParticleShape { Circle, Square };

// What an emitter emits, apart from its running state: one value a caller can keep as a preset
// and give to an emitter's `settings` whole.
struct ParticleSettings {
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    int burst = 0;
    float emissionRate = 10;
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 2, speedMax = 2;
    float sizeMin = 0.2f, sizeMax = 0.2f; // diameter, world units
    float endSizeFactor = 1;              // size at the end of life, times the start size
    float gravity = 0;                    // world units per s^2, downward
    float drag = 0;                       // share of the velocity lost per second
    float direction = 90;                 // degrees in the emitter's frame; 90 is up
    float spread = 30;                    // degrees, the whole cone
    float shapeRadius = 0;                // particles start anywhere within this circle
    Color startColor = Color::white();
    Color endColor = Color::white().withAlpha(0);
    bool worldSpace = true;               // particles stay where they were emitted as the emitter moves
    bool unscaledTime = false;
    int maxParticles = 500;
    ParticleShape particleShape = ParticleShape::Circle;
};

class ParticleEmitter : public Renderer {
public:
    struct Particle {
        Vec2 position, velocity; // world units (local to the emitter unless worldSpace)
        float age = 0, lifetime = 1, size = 0.2f;
    };

    ParticleEmitter() = default;
    ParticleEmitter(const ParticleEmitter&) = default;
    ~ParticleEmitter() override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<ParticleEmitter>(*this); }

    ParticleSettings settings;

    void play();
    void stop(bool clearParticles = false);
    void clear() { m_particles.clear(); }
    void emit(int count);
    // Room for settings.maxParticles now, for an emitter that starts inactive: its first
    // activation then takes nothing from the heap mid-play.
    void reserveParticles();
    void setEmissionRate(float perSecond) { settings.emissionRate = perSecond < 0 ? 0 : perSecond; }
    void setDuration(float seconds) { settings.duration = seconds < 0 ? 0 : seconds; }

    bool isPlaying() const { return m_playing; }
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    int particleCount() const { return int(m_particles.size()); }
    float cycleTime() const { return m_time; }
    const std::vector<Particle>& particles() const { return m_particles; }

    // One step of the simulation (the render system calls it every frame).
    void simulate(float dt);

    void awake() override;
    void onDestroy() override;
    void onEnable() override;
    void onDisable() override;
    void drawWorld(Draw& draw) override;
    bool worldBounds(WorldBounds& out) const override;

private:
    void spawn();

    std::vector<Particle> m_particles;
    bool m_playing = false;
    float m_time = 0;
    float m_toEmit = 0;
    RandomSource m_random{1};
    WorldBounds m_bounds{{0, 0}, {-1, -1}};
};

} // namespace sd
