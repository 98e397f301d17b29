#include "levels/progression_common.hpp"

#include "levels/level_common.hpp"

#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>

using namespace lvl;

namespace {

sd::UIImage* artImage(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at, sd::Vec2 size,
                      sd::DrawCallback art) {
    sd::UIImage* image = makeImage(scene, parent, name, at, size, kWhite);
    image->shape = sd::ImageShape::Custom;
    image->art = std::move(art);
    return image;
}

} // namespace

ChallengePanels buildChallengePanels(sd::Scene& scene, sd::SceneObject* parent) {
    ChallengePanels out;
    const sd::Vec2 cardSize{900, 240};

    sd::SceneObject* current = makeObject(scene, "NewChallengeUI", parent);
    auto* back = current->addComponent<sd::UIImage>(kPanelTint, sd::ImageShape::RoundedRect);
    back->size = cardSize;
    back->cornerRadius = 32;
    back->shadow = true;
    makeText(scene, current, "Description", {70, 10}, {640, 70}, "", TextSpec{kBodySize + 2, true, sd::TextAlign::Left});
    sd::SceneObject* progress = makeObject(scene, "Progress", current, {-60, -70});
    sd::UIImage* pill = makeImage(scene, progress, "ProgressPill", {0, 0}, {240, 58}, kInk.withAlpha(0.1f));
    pill->shape = sd::ImageShape::RoundedRect;
    pill->cornerRadius = 29;
    makeText(scene, progress, "ProgressText", {0, 0}, {220, 50}, "", TextSpec{kLabelSize, true, sd::TextAlign::Center, kInk});
    makeText(scene, current, "Heading", {70, 78}, {640, 44}, tr("UI.Challenge"), TextSpec{kLabelSize - 4, true, sd::TextAlign::Left, kAccent});
    artImage(scene, current, "TargetIcon", {-350, 0}, {130, 130}, [](sd::Draw& d, sd::Vec2 s) { drawTargetIcon(d, s); });
    current->setActive(false);

    sd::SceneObject* claim = makeObject(scene, "ChallengeCompletedUI", parent);
    auto* done = claim->addComponent<sd::UIImage>(kRewardPale, sd::ImageShape::RoundedRect);
    done->size = cardSize;
    done->cornerRadius = 32;
    done->shadow = true;
    makeText(scene, claim, "Description", {-35, 30}, {430, 64}, "", TextSpec{kBodySize - 2, true, sd::TextAlign::Left});
    makeText(scene, claim, "Reward", {-60, -52}, {180, 70}, "", TextSpec{kButtonSize, true, sd::TextAlign::Left, kGoldInk});
    makeCoinIcon(scene, claim, "RewardCoin", {-185, -52}, 60);
    makeText(scene, claim, "Heading", {-10, 88}, {540, 44}, tr("UI.ChallengeComplete"), TextSpec{kLabelSize - 4, true, sd::TextAlign::Left, kGoodDeep});
    artImage(scene, claim, "Tick", {-350, 0}, {130, 130}, [](sd::Draw& d, sd::Vec2 s) { drawTickBadge(d, s); });
    makeButton(scene, claim, "ClaimButton", {320, -10}, {220, 120}, tr("UI.Claim"), kReward, kBodySize + 4);
    claim->setActive(false);

    out.current = current;
    out.claim = claim;
    return out;
}

void drawVideoBadge(sd::Draw& d, sd::Vec2 size) {
    d.roundedRect({0, -4}, size, size.y * 0.5f, kRewardEdge);
    d.roundedRect({0, 0}, size, size.y * 0.5f, kReward);
    float h = size.y * 0.36f;
    sd::Vec2 c{-size.x * 0.28f, 0};
    d.circle(c, h * 1.15f, kWhite);
    d.triangle(c + sd::Vec2{-h * 0.4f, -h * 0.55f}, c + sd::Vec2{-h * 0.4f, h * 0.55f}, c + sd::Vec2{h * 0.6f, 0}, kReward);
    sd::TextStyle style;
    style.size = size.y * 0.5f;
    style.bold = true;
    d.text("FREE", {size.x * 0.12f, 0}, style, kWhite);
}

void drawPlayTriangle(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    d.triangle({-r * 0.3f, -r * 0.45f}, {-r * 0.3f, r * 0.45f}, {r * 0.5f, 0}, kReward);
}

void drawDownArrow(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float w = size.x, h = size.y;
    const sd::Color edge = kGoldInk;
    d.polygon({sd::Vec2{-w * 0.2f, h * 0.5f}, sd::Vec2{w * 0.2f, h * 0.5f}, sd::Vec2{w * 0.2f, 0}, sd::Vec2{w * 0.5f, 0},
               sd::Vec2{0, -h * 0.5f}, sd::Vec2{-w * 0.5f, 0}, sd::Vec2{-w * 0.2f, 0}},
              edge);
    d.polygon({sd::Vec2{-w * 0.13f, h * 0.44f}, sd::Vec2{w * 0.13f, h * 0.44f}, sd::Vec2{w * 0.13f, h * 0.06f},
               sd::Vec2{w * 0.38f, h * 0.06f}, sd::Vec2{0, -h * 0.38f}, sd::Vec2{-w * 0.38f, h * 0.06f},
               sd::Vec2{-w * 0.13f, h * 0.06f}},
              color);
}

void drawSpeedIcon(sd::Draw& d, sd::Vec2 half) {
    float u = std::min(half.x, half.y) * 0.5f;
    for (int i = 0; i < 2; ++i) {
        float x = (i == 0 ? -0.45f : 0.35f) * u;
        d.polygon({sd::Vec2{x - 0.5f * u, 0.7f * u}, sd::Vec2{x - 0.05f * u, 0.7f * u}, sd::Vec2{x + 0.6f * u, 0},
                   sd::Vec2{x - 0.05f * u, -0.7f * u}, sd::Vec2{x - 0.5f * u, -0.7f * u}, sd::Vec2{x + 0.15f * u, 0}},
                  kWhite);
    }
}

void drawClockIcon(sd::Draw& d, sd::Vec2 half) {
    float r = std::min(half.x, half.y) * 0.45f;
    d.circle({0, 0}, r, kWhite);
    d.ring({0, 0}, r, r * 0.86f, kInk.withAlpha(0.25f));
    for (int i = 0; i < 12; ++i) {
        float a = float(i) * 30.0f * sd::kDegToRad;
        sd::Vec2 dir{std::cos(a), std::sin(a)};
        d.line(dir * (r * 0.72f), dir * (r * 0.82f), r * 0.06f, kInk.withAlpha(0.6f));
    }
    d.line({0, 0}, {0, r * 0.6f}, r * 0.1f, kInk);
    d.line({0, 0}, {r * 0.42f, -r * 0.18f}, r * 0.1f, kInk);
    d.circle({0, 0}, r * 0.1f, kPrimary);
}

void drawEarningsIcon(sd::Draw& d, sd::Vec2 half) {
    float r = std::min(half.x, half.y) * 0.26f;
    for (int i = 0; i < 3; ++i) {
        sd::Vec2 c{-r * 0.55f, -r * 0.9f + float(i) * r * 0.42f};
        d.ellipse(c + sd::Vec2{0, -r * 0.12f}, {r, r * 0.42f}, kGoldRim);
        d.ellipse(c, {r, r * 0.42f}, kGold);
    }
    drawCoin(d, {r * 0.75f, r * 0.35f}, r * 0.9f);
    d.text("+", {r * 0.8f, r * 1.45f}, sd::TextStyle{r * 1.1f, true}, kWhite);
}

void drawTargetIcon(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    d.circle({0, 0}, r * 0.86f, kBad);
    d.circle({0, 0}, r * 0.64f, kWhite);
    d.circle({0, 0}, r * 0.42f, kBad);
    d.circle({0, 0}, r * 0.2f, kWhite);
}

void drawTickBadge(sd::Draw& d, sd::Vec2 size) {
    float r = std::min(size.x, size.y) * 0.5f;
    d.circle({0, 0}, r, kWhite);
    d.circle({0, 0}, r * 0.84f, kGoodDeep);
    d.line({-r * 0.42f, 0}, {-r * 0.1f, -r * 0.32f}, r * 0.18f, kWhite);
    d.line({-r * 0.1f, -r * 0.32f}, {r * 0.45f, r * 0.35f}, r * 0.18f, kWhite);
}

void drawCross(sd::Draw& d, sd::Vec2 size, sd::Color color) {
    float r = std::min(size.x, size.y) * 0.32f;
    d.line({-r, -r}, {r, r}, r * 0.3f, color);
    d.line({-r, r}, {r, -r}, r * 0.3f, color);
}
