/*
 * Builds the services' screens out of scene objects: child places an empty one, image and text put
 * a component on it, and button combines both with a listener. comeIn and leave work as a pair
 * through the Afterimage on the root, which lets leave switch the screen off at once while its
 * picture fades.
 */
#include "services/core/services_ui_kit.hpp"

#include "art/type_sizes.hpp"
#include "engine/core/scene.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

namespace services_ui {

sd::SceneObject* child(sd::SceneObject& parent, const std::string& name, sd::Vec2 position) {
    sd::SceneObject* o = parent.scene().createObject(name, &parent);
    o->transform().setLocalPosition({position.x, position.y, 0});
    return o;
}

sd::UIImage* image(sd::SceneObject& parent, const std::string& name, sd::Vec2 position, sd::Vec2 size, sd::Color color) {
    auto* img = child(parent, name, position)->addComponent<sd::UIImage>(color, sd::ImageShape::RoundedRect);
    img->size = size;
    return img;
}

sd::UIText* text(sd::SceneObject& parent, const std::string& name, const std::string& content, sd::Vec2 position,
                 sd::Vec2 size, float fontSize, bool bold, sd::Color color) {
    auto* t = child(parent, name, position)->addComponent<sd::UIText>(content, fontSize, bold);
    t->size = size;
    t->wrap = true;
    t->shrinkToFit = true;
    t->setColor(color);
    return t;
}

sd::UIImage* blocker(sd::SceneObject& parent, sd::Color color) {
    // Full size at half the resolution covers the canvas only if the parent sits at the canvas
    // origin.
    sd::Vec2 full = sd::Canvas::referenceResolution();
    auto* shade = child(parent, "Shade", {full.x * 0.5f, full.y * 0.5f})->addComponent<sd::UIImage>(color);
    shade->size = full;
    return shade;
}

sd::Button* button(sd::SceneObject& parent, const std::string& name, const std::string& label, sd::Vec2 position,
                   sd::Vec2 size, sd::Color face, sd::Color ink, std::function<void()> onClick) {
    sd::UIImage* img = image(parent, name, position, size, face);
    // Half the height rounds the ends fully: a button 120 high gets a radius of 60.
    img->cornerRadius = size.y * 0.5f;
    img->edgeDepth = 8;
    // The label leaves 20 pixels free on either side: 360 wide on a 400 wide button.
    text(img->object(), "Label", label, {0, 0}, {size.x - 40, size.y}, art::kButtonSize, true, ink);
    auto* b = img->object().addComponent<sd::Button>();
    b->addListener(std::move(onClick));
    return b;
}

void comeIn(sd::SceneObject& root, sd::UIImage* veil, sd::SceneObject* card, float fromScale) {
    // The picture shrinks less than the card grew: 0.86 gives 1 - 0.14 * 0.7 = 0.902. An
    // Afterimage already there keeps its own scale.
    if (!root.getComponent<sd::Afterimage>()) root.addComponent<sd::Afterimage>()->endScale = 1 - (1 - fromScale) * 0.7f;
    if (veil) {
        // The intended opacity is read before the veil is made clear, as the fade must end on it.
        sd::Color c = veil->color();
        veil->setColor(c.withAlpha(0));
        sd::tween::fade(veil, c.a, 0.2f).ease(sd::Ease::OutSine).unscaled();
    }
    if (card) {
        // Likewise the resting scale is read first, so a card not at scale 1 still returns to its
        // own size.
        sd::Vec3 rest = card->transform().localScale();
        card->transform().setLocalScale({rest.x * fromScale, rest.y * fromScale, rest.z});
        sd::tween::scale(*card, rest, 0.25f).ease(sd::Ease::OutSine).unscaled();
    }
}

void leave(sd::SceneObject& root) {
    auto* after = root.getComponent<sd::Afterimage>();
    if (!after) {
        root.destroy();
        return;
    }
    // Set before the root is switched off, so it already holds when the picture starts to leave.
    after->destroyWhenGone = true;
    root.setActive(false);
}

} // namespace services_ui
