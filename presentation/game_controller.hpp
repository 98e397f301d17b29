#pragma once
// GameController: the game scene's controller. At the scene's first frame it asks for 60 frames
// per second, starts the three music loops silent and starts the game-analytics SDK; every frame
// it mixes the music by the craft's altitude in whole units of height and keeps the sky and sea
// backdrops under the craft. It starts the app-events SDK when it wakes and on every resume.
#include "presentation/sound_mananger.hpp"

#include "engine/core/core.hpp"

#include <array>
#include <optional>

// The music volumes for one height; an empty slot is left as it is.
struct MusicMix {
    std::optional<float> music1, music2, music3;
};

class GameController : public sd::Behaviour<GameController> {
public:
    static constexpr int kTargetFrameRate = 60;

    sd::Ref<sd::SceneObject> player;
    sd::Ref<sd::SceneObject> skyBG;
    sd::Ref<sd::SceneObject> seaBG;
    std::array<Sound, 4> musics; // slots 0-2: "Music1" to "Music3"; slot 3 stays empty
    float waterHeigth = 5.9f;

    // The mix at height y (volumes may be negative: the source clamps them to silence).
    static MusicMix mixAt(float y, float waterHeigth);

    void awake() override;
    void start() override;
    void update() override;
    void onAppPause(bool paused) override;

private:
    void startAppEvents();
    void applyMix(float y);
    void placeBackdrops(sd::Vec3 craft);
};
