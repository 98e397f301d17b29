#pragma once
// CanvasCardPresenter: the ambient cross-promotion card, a small white card with a round badge,
// the promoted game's title and tagline, placed as a child of the container the game names and
// tapped as one button. It lives and dies with its container.
#include "services/cross_promotion/ambient_card_presenter.hpp"

class CanvasCardPresenter : public AmbientCardPresenter {
public:
    static constexpr const char* kCardName = "CrossPromotionCard";

    bool place(sd::Transform& container, const AmbientCardSpec& spec, std::function<void()> onTap) override;
    bool hasCard(const sd::Transform& container) const override;
};
