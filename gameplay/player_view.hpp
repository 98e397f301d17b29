#pragma once
// pview: the few things Player does to the objects it shows (show, texts, animator bools,
// particles, button listeners, the UI raycast), each tolerant of a reference the level left
// empty. Keeping them here lets the play's logic read as its steps and keeps the UI types out
// of player.hpp.
#include "engine/core/core.hpp"

#include <functional>
#include <string_view>
#include <vector>

namespace sd {
class UIText;
class UIImage;
class Button;
class Animator;
class ParticleEmitter;
class WorldText;
} // namespace sd

namespace pview {

sd::SceneObject* objectOf(sd::UIText* text);
sd::SceneObject* objectOf(sd::UIImage* image);
sd::SceneObject* objectOf(sd::Button* button);

inline void show(sd::SceneObject* object, bool on) {
    if (object && object->activeSelf() != on) object->setActive(on);
}
inline void show(const sd::Ref<sd::SceneObject>& object, bool on) { show(object.get(), on); }

// Texts are written only when they differ from what is shown.
void setText(sd::UIText* text, std::string_view content);
void setText(sd::WorldText* text, std::string_view content);
void setInt(sd::UIText* text, int value);

void setBool(sd::Animator* animator, std::string_view name, bool value);
void play(sd::ParticleEmitter* emitter);
// The colour of the UI image on `object`.
void setImageColor(sd::SceneObject* object, sd::Color color);

// The first UI text / world text on the object or under it (inactive ones included).
sd::UIText* textIn(sd::SceneObject* object);
sd::WorldText* worldTextIn(sd::SceneObject* object);
sd::Button* buttonOf(sd::SceneObject* object);
void onClick(sd::Button* button, std::function<void()> action);

bool pointerOverUI(sd::Vec2 position);
// Every animator on `root` or under it that is active and enabled, appended to `out`.
void collectActiveAnimators(sd::SceneObject& root, std::vector<sd::Animator*>& out);

void playSound(const char* name, float pitch);

} // namespace pview
