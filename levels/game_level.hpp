#pragma once
// The game level (build index 1): the scene of one play. buildGameLevel makes the Player, the
// HUD and menu objects of a play, then hands the half-built level to one builder per concern;
// each builder creates its objects under the names the game looks up and sets the Player's
// references it owns. Builders run in the order declared below, after the Player, the canvas,
// the camera and the HUD exist. The level itself adds the wallet (GoldSystem on "GoldSystem",
// showing "GoldText" under goldUI), the sound table (SoundMananger with gameSounds()) and the
// GameController (music mix, backdrops skyBG / seaBG); builders do not add them again.
#include <functional>
#include <string>
#include <vector>

namespace sd {
class Scene;
class SceneObject;
class Camera;
} // namespace sd

class Player;

struct LevelOptions {
    // "free" (touch turns the craft in the air and under water), "air" (in the air only) or
    // "auto-spin" (the craft spins by itself in the air; a tap stops it).
    std::string controlScheme = "free";
};

struct GameLevel {
    sd::Scene& scene;
    sd::SceneObject* canvas = nullptr; // the UI root, tagged "Canvas", 1080 x 1920 pixels
    sd::SceneObject* world = nullptr;  // root of the world decoration (sea, sky, objects)
    Player* player = nullptr;          // on the object named "Player"
    sd::SceneObject* playerObject = nullptr;
    sd::SceneObject* hud = nullptr;    // Player::gameUI, under the canvas
    sd::SceneObject* menu = nullptr;   // parent of the start-menu objects, under the canvas
    sd::Camera* camera = nullptr;      // the main orthographic camera ("Main Camera")
    sd::SceneObject* skyBG = nullptr;  // sky backdrop under world
    sd::SceneObject* seaBG = nullptr;  // sea backdrop under world
    sd::SceneObject* challengeArea = nullptr; // on the end screen, where its challenge panels go
    LevelOptions options;
    // The pools a play draws on (wave tiles, gold popups, flying coins), filled once the whole
    // level is built so their copies leave what the builders made as it was.
    std::vector<std::function<void()>> reserves;
};

void buildGameLevel(sd::Scene& scene, const LevelOptions& options);

void buildGameWorld(GameLevel&);         // world objects, camera follow
void buildGameIndicators(GameLevel&);    // angle arrow, timing bar
void buildGameEndScreen(GameLevel&);     // end screen and its buttons
void buildGameProgression(GameLevel&);   // upgrades, challenges, skins, offline popup
void buildGameSkyTexts(GameLevel&);      // localised texts in the sky
void buildGameSettingsPanel(GameLevel&); // settings panel
