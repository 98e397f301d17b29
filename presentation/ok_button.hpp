#pragma once
// okButton: a general close button for panels: CloseScreen() hides `screen`. The level binds it
// to the button that acknowledges the panel.
#include "engine/core/core.hpp"

class okButton : public sd::Behaviour<okButton> {
public:
    sd::Ref<sd::SceneObject> screen;

    void CloseScreen();
};
