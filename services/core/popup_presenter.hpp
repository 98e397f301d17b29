#pragma once
// PopupPresenter: how the services show their own popups (the no-connection notice, the rating
// prompt): a centred panel with a title, a body, a main button and an optional second one.
// The services decide what and when; the presenter only draws. A button press closes the popup
// and then reports the choice, at most once per popup; a popup hidden by the services (or lost
// with its canvas) reports nothing.
#include <functional>
#include <string>

struct PopupSpec {
    std::string id; // one popup per id at a time
    std::string title;
    std::string body;
    std::string primary;
    std::string secondary; // empty: no second button
};

enum class PopupChoice { Primary, Secondary };

class PopupPresenter {
public:
    virtual ~PopupPresenter() = default;
    virtual void show(const PopupSpec& spec, std::function<void(PopupChoice)> onChoice) = 0;
    virtual void hide(const std::string& id) = 0;
    virtual bool showing(const std::string& id) const = 0;
};
