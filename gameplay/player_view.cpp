/*
 * Passes calls on to texts, images, buttons and effects, turning a null pointer into no action or
 * a null result. Results can therefore feed the next helper unchecked: setInt(textIn(panel), 5)
 * does nothing when the panel or its text is missing. Numbers go through setText as well, so an
 * unchanged one causes no write.
 */
#include "gameplay/player_view.hpp"

#include "engine/render/render.hpp"
#include "engine/ui/ui.hpp"
#include "presentation/sound_mananger.hpp"

#include <string>

namespace pview {

sd::SceneObject* objectOf(sd::UIText* text) { return text ? &text->object() : nullptr; }
sd::SceneObject* objectOf(sd::UIImage* image) { return image ? &image->object() : nullptr; }
sd::SceneObject* objectOf(sd::Button* button) { return button ? &button->object() : nullptr; }

void setText(sd::UIText* text, std::string_view content) {
    if (text && text->text() != content) text->setText(std::string(content));
}

void setText(sd::WorldText* text, std::string_view content) {
    if (text && text->text() != content) text->setText(std::string(content));
}

// The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes hold every
// value. Formatting on the stack means a std::string is built only when the digits differ from the
// shown text.
void setInt(sd::UIText* text, int value) {
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    setText(text, std::string_view(digits, size_t(n)));
}

void setBool(sd::Animator* animator, std::string_view name, bool value) {
    if (animator) animator->setBool(name, value);
}

void play(sd::ParticleEmitter* emitter) {
    if (emitter) emitter->play();
}

void setImageColor(sd::SceneObject* object, sd::Color color) {
    if (!object) return;
    if (auto* image = object->getComponent<sd::UIImage>()) image->setColor(color);
}

sd::UIText* textIn(sd::SceneObject* object) { return object ? object->getComponentInChildren<sd::UIText>(true) : nullptr; }

sd::WorldText* worldTextIn(sd::SceneObject* object) {
    return object ? object->getComponentInChildren<sd::WorldText>(true) : nullptr;
}

sd::Button* buttonOf(sd::SceneObject* object) {
    return object ? object->getComponentInChildren<sd::Button>(true) : nullptr;
}

void onClick(sd::Button* button, std::function<void()> action) {
    if (button) button->addListener(std::move(action));
}

bool pointerOverUI(sd::Vec2 position) { return sd::UIRaycast::isPointerOverUI(position); }

// Walks depth first, an object's own animators before its children's, and skips the whole branch
// under a hidden object. Entries already in `out` stay, so a caller that reuses the vector must
// clear it first.
void collectActiveAnimators(sd::SceneObject& root, std::vector<sd::Animator*>& out) {
    if (!root.alive() || !root.activeInHierarchy()) return;
    for (auto& c : root.components())
        if (auto* animator = dynamic_cast<sd::Animator*>(c.get()); animator && animator->isActiveAndEnabled())
            out.push_back(animator);
    for (sd::SceneObject* child : root.children())
        if (child->alive() && child->activeSelf()) collectActiveAnimators(*child, out);
}

void playSound(const char* name, float pitch) {
    if (auto* sounds = SoundMananger::instance.get()) sounds->Play(name, pitch);
}

} // namespace pview
