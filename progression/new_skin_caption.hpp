#pragma once
// NewSkinCaption: names the skin the new-skin screen announces, in the player's language
// ("UI.Skin<n>"), once the player's changeSkinTo is set and each time it changes. An index past
// the skins names the nearest skin.
#include "engine/core/core.hpp"

namespace sd { class UIText; }
class Player;

class NewSkinCaption : public sd::Behaviour<NewSkinCaption> {
public:
    sd::Ref<Player> player;
    sd::Ref<sd::UIText> caption;
    void lateUpdate() override;

private:
    int m_shown = -1;
};
