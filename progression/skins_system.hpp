#pragma once
// SkinsSystem: the skins screen. Skin i is selectable once "PLAY_COUNT" has reached 5 x i (plays
// ended by time-out); the lock states are fixed at the screen's start for the scene's life.
// Each entry of `skins` holds a "Select" button, a "Lock" text and optionally a "Picture" (shown
// darkened while locked); choosing a skin stores it, dresses the craft at once, reports it and
// closes the screen. `sprites` are the skins' pictures,
// by skin index, for the new-skin screen.
#include "engine/core/core.hpp"
#include "engine/render/draw.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace sd { class UIImage; }

class Player;

class SkinsSystem : public sd::Behaviour<SkinsSystem> {
public:
    static constexpr int kPlaysPerSkin = 5;
    static constexpr std::array<std::string_view, 8> kSkinIds{
        "old_submarine", "new_submarine", "jet_ski", "the_fish", "dolphin", "rocket", "big_shark", "space_shuttle"};
    // The skin the last stamp card unlocks: skins 1 to kLastSkin come from cards, skin 0 is owned.
    static constexpr int kLastSkin = int(kSkinIds.size()) - 1;
    // The analytics id of a skin; "old_submarine" for any index outside the table.
    static std::string_view skinId(int index);

    std::vector<sd::Ref<sd::SceneObject>> skins; // entries of the screen, by skin index
    std::vector<sd::DrawCallback> sprites;       // pictures, by skin index
    sd::Ref<Player> player;
    bool hapticsOn = false;

    void start() override;

    void UpdateSkins();
    void SetSkin0() { setSkin(0); }
    void SetSkin1() { setSkin(1); }
    void SetSkin2() { setSkin(2); }
    void SetSkin3() { setSkin(3); }
    void SetSkin4() { setSkin(4); }
    void SetSkin5() { setSkin(5); }
    void SetSkin6() { setSkin(6); }
    void SetSkin7() { setSkin(7); }
    int SkinCount() const { return int(skins.size()); }

    // Number of skin pictures, and a picture put on an image (0 <= index < spriteCount()).
    int spriteCount() const { return int(sprites.size()); }
    void showSprite(int index, sd::UIImage& target) const;

private:
    void setSkin(int n);
};
