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
    face->cornerRadius = std::min(32.0f, size.y * 0.5f);
    face->edgeDepth = 10;
    face->shadow = true;
    face->shadowOffset = {0, -14};
    auto* button = o->addComponent<sd::Button>();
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
    picture->size = {diameter * 0.6f, diameter * 0.6f};
    picture->art = std::move(icon);
    picture->raycastTarget = false;
    return button;
}

sd::ParticleEmitter* makeEmitter(sd::Scene& scene, const std::string& name, sd::SceneObject* parent,
                                 sd::Vec2 position, const art::EmitterLook& look) {
    auto* emitter = makeObject(scene, name, parent, position)->addComponent<sd::ParticleEmitter>();
    look.applyTo(*emitter);
    return emitter;
}

// ---- icons ----

void drawHand(sd::Draw& draw, sd::Vec2 c, float h, sd::Color color) {
    float u = h / 10.0f;
    sd::Color shade = lerp(color, kInk, 0.25f);
    // Palm and the pointing finger, a fingertip ring showing the touch.
    draw.ring(c + sd::Vec2{0, 4.4f * u}, 1.9f * u, 1.5f * u, color.withAlpha(0.7f));
    draw.roundedRect(c + sd::Vec2{0, 2.2f * u}, {1.3f * u, 4.8f * u}, 0.65f * u, color);
    draw.roundedRect(c + sd::Vec2{0.3f * u, -1.6f * u}, {4.6f * u, 4.6f * u}, 1.4f * u, color);
    for (int i = 0; i < 3; ++i)
        draw.roundedRect(c + sd::Vec2{(1.15f + i * 1.0f) * u - 0.6f * u, 0.9f * u}, {0.95f * u, 2.0f * u},
                         0.47f * u, color);
    draw.roundedRect(c + sd::Vec2{-2.3f * u, -0.9f * u}, {1.0f * u, 2.6f * u}, 0.5f * u, color);
    draw.line(c + sd::Vec2{-1.6f * u, -3.6f * u}, c + sd::Vec2{2.2f * u, -3.6f * u}, 0.25f * u, shade);
}

void drawGear(sd::Draw& draw, sd::Vec2 c, float r, sd::Color color) {
    for (int i = 0; i < 8; ++i) {
        float a = i * 45.0f * sd::kDegToRad;
        sd::Vec2 d{std::cos(a), std::sin(a)};
        draw.line(c + d * (r * 0.55f), c + d * r, r * 0.32f, color);
    }
    draw.ring(c, r * 0.78f, r * 0.34f, color);
}

void drawShirt(sd::Draw& draw, sd::Vec2 c, float s, sd::Color color) {
    float u = s / 10.0f;
    draw.polygon({c + sd::Vec2{-2.8f * u, 4.2f * u}, c + sd::Vec2{-1.2f * u, 4.6f * u},
                  c + sd::Vec2{0, 3.6f * u}, c + sd::Vec2{1.2f * u, 4.6f * u}, c + sd::Vec2{2.8f * u, 4.2f * u},
                  c + sd::Vec2{4.8f * u, 2.0f * u}, c + sd::Vec2{3.4f * u, 0.6f * u}, c + sd::Vec2{2.6f * u, 1.4f * u},
                  c + sd::Vec2{2.6f * u, -4.4f * u}, c + sd::Vec2{-2.6f * u, -4.4f * u},
                  c + sd::Vec2{-2.6f * u, 1.4f * u}, c + sd::Vec2{-3.4f * u, 0.6f * u},
                  c + sd::Vec2{-4.8f * u, 2.0f * u}},
                 color);
}

sd::UIImage* makeCoinIcon(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 position,
                          float diameter) {
    sd::UIImage* icon = makeImage(scene, parent, name, position, {diameter, diameter}, kWhite);
    icon->shape = sd::ImageShape::Custom;
    icon->art = [](sd::Draw& draw, sd::Vec2 size) { drawCoin(draw, {0, 0}, size.x * 0.5f); };
    return icon;
}

} // namespace lvl
