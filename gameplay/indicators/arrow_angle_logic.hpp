#pragma once
// ArrowAngleLogic: the angle indicator near the craft. Each frame it takes the colour of the
// verdict the craft would get if it entered the water now (green perfect, yellow acceptable,
// orange bad, red crash), pulses while the craft falls toward the water, dims while it climbs
// and under water. It reads the Player and changes nothing of the play (the one exception the
// game asks for: it freezes time for the auto-spin air tutorial).
#include "art/palette.hpp"
#include "engine/core/core.hpp"

class Player;
namespace sd { class SpriteRenderer; }

class ArrowAngleLogic : public sd::Behaviour<ArrowAngleLogic> {
public:
    static constexpr sd::Color kRed = art::kCrash;
    static constexpr sd::Color kGreen = art::kArrowRight;
    static constexpr sd::Color kYellow = art::kWarning;
    static constexpr sd::Color kOrange = art::kBad;
    static constexpr sd::Color kDimmed = art::kArrowDimmed;

    sd::Ref<sd::SceneObject> player;
    sd::Ref<Player> playerScript;
    sd::Ref<sd::SceneObject> greatPlace;
    bool canPulse = true;
    bool goingUp = false;
    bool enteredGreen = false;

    void start() override;
    void update() override;

    // Kills the pulse without completing it and rests the arrow at its own size.
    void stopPulse();

private:
    bool dimmedStep(float m, float y, float vy);
    sd::Color verdictColour(const Player& p, float y);
    void pulseStep(const Player& p, sd::Color colour, float m, float y, float vy);
    void startPulse(sd::Vec3 to);
    void apply(sd::Color colour);

    sd::Ref<sd::SpriteRenderer> m_sprite;
};
