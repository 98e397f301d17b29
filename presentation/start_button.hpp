#pragma once
// StartButton: the title's way into the game. Its first frame binds restart() to the button's
// clicks; restart plays the button sound, records the very first press (once per installation,
// with its app event) and loads the game scene.
#include "engine/core/core.hpp"

namespace sd { class Button; }

class StartButton : public sd::Behaviour<StartButton> {
public:
    static constexpr int kGameScene = 1;

    sd::Ref<sd::Button> startButton;

    void start() override;
    void restart();
};
