#pragma once
// TimmingBar: the timing bar, a radial image that drains from full to empty in 2.01 s. A run
// starts when the falling craft first comes within the timing tolerance and is stopped when the
// craft stops falling; the fill left over is graded "INSANE!" to "MEH!", and the three best
// grades are celebrated. It reads the Player and gives no gold, speed or score.
#include "engine/core/core.hpp"

#include <array>
#include <vector>

class Player;
namespace sd { class UIImage; class ParticleEmitter; class Rigidbody2D; }

class TimmingBar : public sd::Behaviour<TimmingBar> {
public:
    static constexpr float kRunTime = 2.01f;
    static constexpr int kGradeCount = 6;
    static constexpr std::array<const char*, kGradeCount> kGrades{"INSANE!", "PERFECT!", "GREAT!",
                                                                   "GOOD!",   "OK!",      "MEH!"};

    float okPercent = 0.3f;
    float goodPercent = 0.2f;
    float greatPercent = 0.15f;
    float perfectPercent = 0.1f;
    float insanePercent = 0.05f;
    sd::Color initColor;
    sd::Ref<sd::SceneObject> innerCircle;
    sd::Ref<sd::SceneObject> parent;
    sd::Ref<sd::SceneObject> congratzText;
    std::vector<sd::Color> colors; // one per grade, "INSANE!" first
    sd::Ref<sd::ParticleEmitter> particle;
    sd::Ref<sd::SceneObject> player;
    bool isGoingDown = false;

    // Declared by the game's design; nothing reads them.
    int currentStage = 4;
    std::vector<int> goldRewards;
    float firstFloorExplosionTime = 3.9f;
    float speedIncrementRatio = 0.01f;
    float minSpeedLimit = 0.5f;
    bool started = false;
    float elapsedTime = 0;
    bool canPlay = true;
    void setCurrentStage(int stage) { currentStage = stage; }
    float getTotalTime() const { return firstFloorExplosionTime > minSpeedLimit ? firstFloorExplosionTime : minSpeedLimit; }

    float getCurrentFill() const;
    bool isInsane() const { return getCurrentFill() <= insanePercent; }
    bool isPerfect() const { return getCurrentFill() <= perfectPercent; }
    bool isGreat() const { return getCurrentFill() <= greatPercent; }
    bool isGood() const { return getCurrentFill() <= goodPercent; }
    bool isOk() const { return getCurrentFill() <= okPercent; }
    // The grade of a fill: 0 "INSANE!" to 5 "MEH!".
    int gradeOf(float fill) const;

    void doStart();
    void stopTween();

    void start() override;
    void update() override;

private:
    void celebrate();
    sd::UIImage* innerImage() const;
    void logRotation() const;

    sd::Ref<sd::UIImage> m_bar;
    sd::Ref<Player> m_player;
    sd::Ref<sd::Rigidbody2D> m_body;
};
