#pragma once
// The title level (build index 0): the game's name over the sea at dawn, the craft bobbing at
// the surface, the start button and the current challenge card. buildTitleLevel makes the scene
// objects and then hands the half-built level to the progression builder, which adds the
// challenge panel and its ChallengeSystem.
namespace sd {
class Scene;
class SceneObject;
class Camera;
} // namespace sd

struct TitleLevel {
    sd::Scene& scene;
    sd::SceneObject* canvas = nullptr;      // the UI root, tagged "Canvas", 1080 x 1920 pixels
    sd::SceneObject* world = nullptr;       // root of the sea and sky
    sd::SceneObject* startButton = nullptr; // the start button (its image fades in)
    sd::SceneObject* challengeArea = nullptr; // where the current challenge card goes
    sd::Camera* camera = nullptr;
};

void buildTitleLevel(sd::Scene& scene);

void buildTitleProgression(TitleLevel&); // challenge panel and ChallengeSystem
