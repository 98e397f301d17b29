#pragma once
// CameraBackdropColour: the camera's own colour shows only beyond the backdrops, so it is the
// deep water's (`below`) while the camera is under the water line and the night's (`above`) over it.
#include "engine/core/core.hpp"
#include "engine/render/camera.hpp"

class CameraBackdropColour : public sd::Behaviour<CameraBackdropColour> {
public:
    float waterHeigth = 5.9f;
    sd::Color below, above;
    void lateUpdate() override {
        if (auto* cam = getComponent<sd::Camera>())
            cam->setBackgroundColor(transform().position().y < waterHeigth ? below : above);
    }
};
