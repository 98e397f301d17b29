/*
 * Builds two cards of the same size in the same spot, one for a challenge under way and one for a
 * finished challenge waiting to be claimed. Headings and the button label are translated here,
 * while description, progress and reward texts start empty for the challenge system to fill. Texts
 * are found by their order, so creation order matters as much as position.
 */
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
    // Holds for every picture passed in, so art that changes with time does not belong here.
    image->stillArt = image->shapesOnly = true; // badges drawn from shapes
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
    // Stands above the description but is made after it: made first, it would be taken for the
    // panel's first text.
    makeText(scene, current, "Heading", {70, 78}, {640, 44}, tr("UI.Challenge"), TextSpec{kLabelSize - 4, true, sd::TextAlign::Left, kAccent});
    artImage(scene, current, "TargetIcon", {-350, 0}, {130, 130}, [](sd::Draw& d, sd::Vec2 s) { drawTargetIcon(d, s); });
    current->setActive(false);

    sd::SceneObject* claim = makeObject(scene, "ChallengeCompletedUI", parent);
    auto* done = claim->addComponent<sd::UIImage>(kRewardPale, sd::ImageShape::RoundedRect);
    done->size = cardSize;
    done->cornerRadius = 32;
    done->shadow = true;
    // Spans x from -250 to 180, between the tick, which ends at -285, and the claim button, which
    // starts at 210; widening it means moving one of them.
    makeText(scene, claim, "Description", {-35, 30}, {430, 64}, "", TextSpec{kBodySize - 2, true, sd::TextAlign::Left});
    makeText(scene, claim, "Reward", {-60, -52}, {180, 70}, "", TextSpec{kButtonSize, true, sd::TextAlign::Left, kGoldInk});
    makeCoinIcon(scene, claim, "RewardCoin", {-185, -52}, 60);
    makeText(scene, claim, "Heading", {-10, 88}, {540, 44}, tr("UI.ChallengeComplete"), TextSpec{kLabelSize - 4, true, sd::TextAlign::Left, kGoodDeep});
    artImage(scene, claim, "Tick", {-350, 0}, {130, 130}, [](sd::Draw& d, sd::Vec2 s) { drawTickBadge(d, s); });
    // Its label is a text too, so the button comes after the description and reward to leave their
    // places unchanged.
    makeButton(scene, claim, "ClaimButton", {320, -10}, {220, 120}, tr("UI.Claim"), kReward, kBodySize + 4);
    claim->setActive(false);

    out.current = current;
    out.claim = claim;
    return out;
}
