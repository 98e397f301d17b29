#pragma once
// PerfectFlash: a white veil (its object's image) that flashes to 0.55 opacity whenever the play
// counts a new perfect entry and fades out over about a tenth of a second of unscaled time.
#include "engine/core/core.hpp"

#include <cstdint>

class Player;
namespace sd { class UIImage; }

class PerfectFlash : public sd::Behaviour<PerfectFlash> {
public:
    sd::Ref<Player> player;
    void start() override;
    void lateUpdate() override;

private:
    sd::UIImage* m_veil = nullptr; // its own object's, found once
    int32_t m_seen = 0;
    float m_alpha = 0;
};
