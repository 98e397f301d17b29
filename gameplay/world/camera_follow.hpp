#pragma once
// CameraFollow: puts the camera on the craft every frame, 10 units in front of the scene plane,
// with no smoothing and no offset.
#include "engine/core/core.hpp"

class CameraFollow : public sd::Behaviour<CameraFollow> {
public:
    static constexpr float kCameraZ = -10;

    sd::Ref<sd::SceneObject> player;

    void update() override;
};
