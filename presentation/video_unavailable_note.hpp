#pragma once
// VideoUnavailableNote: under a video button that cannot play (no advert to show), shows `note`
// (why) in place of a dead button: the note is shown exactly while the button is shown and not
// interactable.
#include "engine/core/core.hpp"
#include "engine/ui/button.hpp"

class VideoUnavailableNote : public sd::Behaviour<VideoUnavailableNote> {
public:
    sd::Ref<sd::Button> button;
    sd::Ref<sd::SceneObject> note;
    void lateUpdate() override {
        sd::Button* b = button.get();
        sd::SceneObject* n = note.get();
        if (!n) return;
        bool show = b && b->object().activeInHierarchy() && !b->interactable();
        if (n->activeSelf() != show) n->setActive(show);
    }
};
