#include "services/cross_promotion/canvas_card_presenter.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/ui/ui.hpp"
#include "services/core/services_ui_kit.hpp"

namespace ui = services_ui;

bool CanvasCardPresenter::place(sd::Transform& container, const AmbientCardSpec& spec, std::function<void()> onTap) {
    sd::SceneObject& holder = container.object();
    if (!holder.alive()) return false;
    sd::UIImage* card = ui::image(holder, kCardName, {0, 0}, {380, 140}, ui::kPanel);
    card->object().setName(kCardName);
    card->shadow = true;
    sd::SceneObject& c = card->object();
    sd::UIImage* badge = ui::image(c, "Badge", {-130, 0}, {96, 96}, ui::kGold);
    badge->shape = sd::ImageShape::Circle;
    badge->raycastTarget = false;
    ui::text(c, "Title", spec.title, {50, 22}, {250, 50}, 34, true, ui::kInk);
    ui::text(c, "Tagline", spec.tagline, {50, -28}, {250, 44}, 26, false, ui::kInk);
    c.addComponent<sd::Button>()->addListener(std::move(onTap));
    return true;
}

bool CanvasCardPresenter::hasCard(const sd::Transform& container) const {
    sd::SceneObject* card = container.object().findChild(kCardName);
    return card && card->alive();
}
