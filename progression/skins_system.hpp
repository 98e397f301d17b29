#pragma once
// SkinsSystem: the skins screen and the skin pictures. Placeholder until its owner writes it.
// The start-up of a play shows picture n on the new-skin screen through showSprite.
#include "engine/core/core.hpp"

namespace sd { class UIImage; }

class SkinsSystem : public sd::Behaviour<SkinsSystem> {
public:
    // Number of skin pictures (indexed by skin index).
    int spriteCount() const { return 8; }
    // Makes `target` show the picture of skin `index` (0 <= index < spriteCount()).
    void showSprite(int index, sd::UIImage& target) const;
};
