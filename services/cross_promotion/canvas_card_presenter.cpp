/*
 * Builds the card as a panel image under the container's object, with a drawn badge, two one-line
 * texts and a button that carries the tap handler. The presenter stores nothing: the card's object
 * name is the only link between place(), which sets it, and hasCard(), which searches for it.
 * place() does not look for an earlier card, so a caller asks hasCard() first.
 */
#include "services/cross_promotion/canvas_card_presenter.hpp"

#include "art/palette.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui.hpp"
#include "services/core/services_ui_kit.hpp"

namespace ui = services_ui;

bool CanvasCardPresenter::place(sd::Transform& container, const AmbientCardSpec& spec, std::function<void()> onTap) {
    sd::SceneObject& holder = container.object();
    if (!holder.alive()) return false;
    sd::UIImage* card = ui::image(holder, kCardName, {0, 0}, {470, 140}, art::kPanel);
    card->object().setName(kCardName);
    card->shadow = true;
    sd::SceneObject& c = card->object();
    // The other game's icon: a rounded tile with a little sunrise over waves.
    sd::UIImage* badge = ui::image(c, "Badge", {-172, 0}, {96, 96}, sd::Color::white());
    badge->shape = sd::ImageShape::Custom;
    badge->art = [](sd::Draw& d, sd::Vec2 s) {
        d.roundedRect({0, 0}, s, 22, art::kAccent);
        d.circle({0, -s.y * 0.05f}, s.x * 0.24f, art::kGold);
        // Drawn after the sun to cover its lower part. In the 96-unit badge its top edge lies at
        // -28.8 + 17.28 = -11.52, where the crest line runs.
        d.rect({0, -s.y * 0.3f}, {s.x - 8, s.y * 0.36f}, art::kSurfaceWater);
        d.line({-s.x * 0.46f, -s.y * 0.12f}, {s.x * 0.46f, -s.y * 0.12f}, 5, art::kWaveCrest);
    };
    badge->raycastTarget = false;
    ui::text(c, "Title", spec.title, {52, 24}, {330, 50}, 34, true, art::kInk)->wrap = false;
    ui::text(c, "Tagline", spec.tagline, {52, -28}, {330, 44}, 28, false, art::kInk)->wrap = false; // one line
    c.addComponent<sd::Button>()->addListener(std::move(onTap));
    return true;
}

bool CanvasCardPresenter::hasCard(const sd::Transform& container) const {
    sd::SceneObject* card = container.object().findChild(kCardName);
    // A card that is found but no longer alive does not count.
    return card && card->alive();
}
