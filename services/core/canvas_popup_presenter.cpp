/*
 * Builds each popup as its own root on the services canvas and keeps it in m_open under its id,
 * with the callback to run on a choice. A button goes through choose, which closes the popup
 * before it reports the choice; hide closes without reporting. The stored root reference can turn
 * null when the object is gone, so it is checked before use.
 */
#include "services/core/canvas_popup_presenter.hpp"

#include "art/palette.hpp"
#include "art/type_sizes.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"
#include "services/core/services_canvas.hpp"
#include "services/core/services_ui_kit.hpp"

namespace ui = services_ui;

CanvasPopupPresenter::~CanvasPopupPresenter() {
    // The roots are destroyed at once, without the leaving animation hide uses, because their
    // buttons call back into this presenter.
    for (auto& [id, open] : m_open)
        if (auto* r = open.root.get()) r->destroy();
}

void CanvasPopupPresenter::show(const PopupSpec& spec, std::function<void(PopupChoice)> onChoice) {
    // An id has one popup at a time; the earlier one goes and its callback is not called.
    hide(spec.id);
    sd::SceneObject* root = m_canvas->createRoot("VaroshPopup_" + spec.id);
    if (!root) return;
    sd::UIImage* veil = ui::blocker(*root, art::kDim);

    bool two = !spec.secondary.empty();
    float height = two ? 760.0f : 640.0f;
    sd::UIImage* panel = ui::image(*root, "Panel", sd::Canvas::referenceResolution() * 0.5f, {880, height}, art::kPanel);
    panel->shadow = true;
    sd::SceneObject& p = panel->object();
    // It grows in, on unscaled time: a prompt may open while the game stands still.
    ui::comeIn(*root, veil, &p);
    float top = height * 0.5f;
    ui::text(p, "Title", spec.title, {0, top - 110}, {780, 100}, art::kHeadingSize, true, art::kInk)->wrap = false; // one line
    ui::text(p, "Body", spec.body, {0, top - 280}, {760, 200}, art::kBodySize, false, art::kInk);
    std::string id = spec.id;
    // With two buttons the height is 760 and top 380, so the main button sits at -120 and the
    // second at -280. With one, top is 320 and the button sits at -190.
    float primaryY = two ? -top + 260 : -top + 130;
    ui::button(p, spec.id + "_primary", spec.primary, {0, primaryY}, {600, 140}, art::kPrimary, sd::Color::white(),
               [this, id] { choose(id, PopupChoice::Primary); });
    if (two) {
        sd::Button* later = ui::button(p, spec.id + "_secondary", spec.secondary, {0, -top + 100}, {600, 110}, sd::Color::clear(),
                                       art::kInk, [this, id] { choose(id, PopupChoice::Secondary); });
        later->getComponent<sd::UIImage>()->edgeDepth = 0;
    }
    m_open[spec.id] = {root, std::move(onChoice)};
}

// The callback is moved out and the popup hidden first, so the callback can show the same id again
// without the new entry being erased.
void CanvasPopupPresenter::choose(const std::string& id, PopupChoice choice) {
    auto it = m_open.find(id);
    if (it == m_open.end()) return;
    auto onChoice = std::move(it->second.onChoice);
    hide(id);
    if (onChoice) onChoice(choice);
}

void CanvasPopupPresenter::hide(const std::string& id) {
    auto it = m_open.find(id);
    if (it == m_open.end()) return;
    if (auto* r = it->second.root.get()) ui::leave(*r);
    m_open.erase(it);
}

bool CanvasPopupPresenter::showing(const std::string& id) const {
    auto it = m_open.find(id);
    return it != m_open.end() && it->second.root.get() != nullptr;
}

sd::SceneObject* CanvasPopupPresenter::root(const std::string& id) const {
    auto it = m_open.find(id);
    return it == m_open.end() ? nullptr : it->second.root.get();
}
