/*
 * Assembles the levels' objects in small steps: makeObject places a bare object in the scene, and
 * the element helpers add a component, set its look and return that component, so a caller can go
 * on adjusting it. makePanel and makeDimmer start from makeImage and then override what it set, so
 * a change to makeImage's defaults reaches them too. Labels are shown as given; a caller with a
 * language key passes it through tr first.
 */
#include "levels/level_common.hpp"

#include "art/emitters.hpp"

#include "services/varosh.hpp"

#include "engine/render/world_text.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>

namespace lvl {

std::string tr(const std::string& key) { return Varosh::Localisation.GetLocalisedString(key); }

sd::SceneObject* makeObject(sd::Scene& scene, const std::string& name, sd::SceneObject* parent, sd::Vec2 position) {
    sd::SceneObject* o = scene.createObject(name, parent);
    // The position is local, so the object moves with its parent; depth is set to 0, and a caller
    // that needs another depth sets it afterwards.
    o->transform().setLocalPosition({position.x, position.y, 0});
    return o;
}

sd::SceneObject* makeCanvas(sd::Scene& scene, const std::string& name, int sortingOrder) {
    sd::SceneObject* o = scene.createObject(name);
    o->setTag("Canvas");
    o->addComponent<sd::Canvas>()->setSortingOrder(sortingOrder);
    return o;
}

sd::UIText* makeText(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                     sd::Vec2 size, const std::string& text, const TextSpec& spec) {
    sd::SceneObject* o = makeObject(scene, name, parent, position);
    auto* t = o->addComponent<sd::UIText>(text, spec.size, spec.bold);
    t->size = size;
    t->style.align = spec.align;
    t->setColor(spec.color);
    t->shrinkToFit = true;
    if (spec.overWorld) {
        // The outline grows with the type but stays at 2 or more: size 132 gives 7.92, while size
        // 20 would give 1.2 and gets 2.
        t->style.outline = std::max(2.0f, spec.size * 0.06f);
        t->style.outlineColor = kShade.withAlpha(0.85f);
        t->style.shadowOffset = {0, -spec.size * 0.05f};
    }
    return t;
}

sd::UIImage* makeImage(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size, sd::Color color) {
    sd::SceneObject* o = makeObject(scene, name, parent, position);
    auto* image = o->addComponent<sd::UIImage>(color, sd::ImageShape::Rect);
    image->size = size;
    // A plain image leaves the pointer to whatever lies behind it; makePanel and makeDimmer switch
    // this back on.
    image->raycastTarget = false;
    return image;
}

sd::UIImage* makePanel(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size) {
    sd::UIImage* panel = makeImage(scene, parent, name, position, size, kPanel);
    panel->shape = sd::ImageShape::RoundedRect;
    panel->cornerRadius = 24;
    panel->shadow = true;
    panel->raycastTarget = true;
    return panel;
}

sd::UIImage* makeDimmer(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, float alpha) {
    // Half the canvas size is measured from the parent's origin, so the veil covers the screen
    // only under a parent whose origin is the canvas's bottom left corner.
    sd::UIImage* veil = makeImage(scene, parent, name, {sd::kCanvasWidth / 2, sd::kCanvasHeight / 2},
                                  {sd::kCanvasWidth, sd::kCanvasHeight}, kDim.withAlpha(alpha));
    veil->raycastTarget = true;
    return veil;
}

sd::Button* makeButton(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                       sd::Vec2 size, const std::string& label, sd::Color color, float fontSize) {
    sd::SceneObject* o = makeObject(scene, name, parent, position);
    auto* face = o->addComponent<sd::UIImage>(color, sd::ImageShape::RoundedRect);
    face->size = size;
    // Capped at half the height, where the ends become half circles: a button 120 high gets 32,
    // one 50 high gets 25.
    face->cornerRadius = std::min(32.0f, size.y * 0.5f);
    face->edgeDepth = 10;
    face->shadow = true;
    face->shadowOffset = {0, -14};
    auto* button = o->addComponent<sd::Button>();
    // The text box is 24 narrower and 12 lower than the face, so a long label shrinks before it
    // reaches the rim.
    makeText(scene, o, name + "Label", {0, 4}, {size.x - 24, size.y - 12}, label,
             TextSpec{fontSize, true, sd::TextAlign::Center, kWhite, false});
    return button;
}

sd::Button* makeIconButton(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                           float diameter, sd::DrawCallback icon, sd::Color color) {
    sd::SceneObject* o = makeObject(scene, name, parent, position);
    auto* face = o->addComponent<sd::UIImage>(color, sd::ImageShape::Circle);
    face->size = {diameter, diameter};
    face->edgeDepth = 8;
    face->edgeShade = 0.8f;
    face->shadow = true;
    auto* button = o->addComponent<sd::Button>();
    sd::SceneObject* art = makeObject(scene, name + "Icon", o, {0, 2});
    auto* picture = art->addComponent<sd::UIImage>(kWhite, sd::ImageShape::Custom);
    // The square's diagonal is about 0.85 of the diameter, so even its corners stay inside the
    // round face.
    picture->size = {diameter * 0.6f, diameter * 0.6f};
    picture->art = std::move(icon);
    picture->raycastTarget = false;
    return button;
}

sd::ParticleEmitter* makeEmitter(sd::Scene& scene, const std::string& name, sd::SceneObject* parent,
                                 sd::Vec2 position, const art::EmitterLook& look) {
    auto* emitter = makeObject(scene, name, parent, position)->addComponent<sd::ParticleEmitter>();
    look.applyTo(*emitter);
    // Comes after the look is applied, so the reserve is made with the preset's settings in place.
    emitter->reserveParticles();
    return emitter;
}

// ---- icons ----

sd::UIImage* makeCoinIcon(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                          float diameter) {
    sd::UIImage* icon = makeImage(scene, parent, name, position, {diameter, diameter}, kWhite);
    icon->shape = sd::ImageShape::Custom;
    icon->art = [](sd::Draw& draw, sd::Vec2 size) { drawCoin(draw, {0, 0}, size.x * 0.5f); };
    icon->stillArt = icon->shapesOnly = true;
    return icon;
}

} // namespace lvl
