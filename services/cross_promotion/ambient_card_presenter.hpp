#pragma once
// AmbientCardPresenter: draws the small cross-promotion card inside a container the game
// names, and reports a tap on it. One card per container; it goes with its container.
#include <functional>
#include <string>

namespace sd { class Transform; }

struct AmbientCardSpec {
    std::string title;
    std::string tagline;
};

class AmbientCardPresenter {
public:
    virtual ~AmbientCardPresenter() = default;
    // False when the card could not be placed there.
    virtual bool place(sd::Transform& container, const AmbientCardSpec& spec, std::function<void()> onTap) = 0;
    virtual bool hasCard(const sd::Transform& container) const = 0;
};
