#pragma once
// CanvasPopupPresenter: draws the services' popups on the services' canvas: a shade over the
// game (which also keeps taps from reaching it), a centred panel with its title and body, the
// main button and an optional second, quieter one. A popup lost with its canvas reads as closed.
#include "engine/core/object.hpp"
#include "services/core/popup_presenter.hpp"

#include <map>
#include <memory>

namespace sd { class SceneObject; }
class ServicesCanvas;

class CanvasPopupPresenter : public PopupPresenter {
public:
    explicit CanvasPopupPresenter(std::shared_ptr<ServicesCanvas> canvas) : m_canvas(std::move(canvas)) {}
    ~CanvasPopupPresenter() override;

    void show(const PopupSpec& spec, std::function<void(PopupChoice)> onChoice) override;
    void hide(const std::string& id) override;
    bool showing(const std::string& id) const override;

    // The popup's root object. Its buttons are named "<id>_primary" and "<id>_secondary", so a
    // pointer script can tap them by name.
    sd::SceneObject* root(const std::string& id) const;

private:
    void choose(const std::string& id, PopupChoice choice);

    std::shared_ptr<ServicesCanvas> m_canvas;
    struct Open {
        sd::Ref<sd::SceneObject> root;
        std::function<void(PopupChoice)> onChoice;
    };
    std::map<std::string, Open> m_open;
};
