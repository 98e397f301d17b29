// The end screen of the game level: a results panel over the dimmed play (the height, the best,
// the stamp card, a place for the challenge panel), the gold of the play, the x2 or x3 video
// button with its amount and the plain collect button; the no-connection notice with its OK
// button and the backdrop of the banner advert.
#include "art/flourishes.hpp"
#include "gameplay/player.hpp"
#include "gameplay/stamp_card.hpp"
#include "levels/game_level.hpp"
#include "levels/level_common.hpp"
#include "presentation/panel_intro.hpp"
#include "presentation/ok_button.hpp"
#include "art/skin_art.hpp"
#include "presentation/video_unavailable_note.hpp"

#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <cmath>
#include <string>

using namespace lvl;

namespace {

constexpr float kPanelY = 1150;
constexpr float kStampY = 1160;
constexpr float kStampGap = 150;
constexpr float kStampSize = 112;
const sd::Color kMuted = kInk.withAlpha(0.62f);

sd::UIImage* customImage(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at,
                         sd::Vec2 size, sd::DrawCallback art) {
    sd::UIImage* image = makeImage(scene, parent, name, at, size, kWhite);
    image->shape = sd::ImageShape::Custom;
    image->art = std::move(art);
    return image;
}

// The heading on a ribbon, so it reads over whatever the sky shows behind the veil.
sd::SceneObject* heading(GameLevel& level, sd::SceneObject* screen, const char* name, const std::string& text,
                         sd::Color ribbon) {
    sd::UIImage* back = makeImage(level.scene, screen, name, {540, 1708}, {760, 136}, ribbon);
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 40;
    back->edgeDepth = 10;
    back->shadow = true;
    makeText(level.scene, &back->object(), std::string(name) + "Label", {0, 4}, {720, 120}, text,
             {92, true, sd::TextAlign::Center, kWhite, true});
    back->object().setActive(false);
    return &back->object();
}

void buildHeadings(GameLevel& level, sd::SceneObject* screen) {
    level.player->timesupText = heading(level, screen, "TimesupText", tr("UI.TimesUp"), kPrimary);
    sd::SceneObject* die = heading(level, screen, "DieText", tr("UI.Crashed"), kCrashRibbon);
    level.player->dieText = die;
    // Where the stamp card would be: why a crash fills none of it.
    sd::UIText* hint = makeText(level.scene, die, "DieHint", {0, kStampY - 1708}, {760, 120},
                                tr("UI.CrashHint"),
                                {kBodySize, true, sd::TextAlign::Center, kMuted, false});
    hint->wrap = true;
}

void buildHeights(GameLevel& level, sd::SceneObject* panel) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    p.endGameAltitudeText = makeObject(scene, "EndGameAltitudeText", panel, {0, 268});
    makeText(scene, p.endGameAltitudeText.get(), "Value", {0, 0}, {820, 170}, "0\xE2\x86\x91",
             {kBigNumberSize + 20, true, sd::TextAlign::Center, kInk, false});
    p.endGameRecordAltitudeText = makeObject(scene, "EndGameRecordAltitudeText", panel, {0, 163});
    makeText(scene, p.endGameRecordAltitudeText.get(), "Value", {0, 0}, {820, 70}, "",
             {kBodySize + 8, true, sd::TextAlign::Center, kMuted, false});

    // "New best" rides on the panel's top edge.
    sd::SceneObject* best = makeObject(scene, "NewBestScore", panel, {0, 420});
    sd::UIImage* pill = makeImage(scene, best, "NewBestBack", {0, 0}, {420, 96}, kGold);
    pill->shape = sd::ImageShape::RoundedRect;
    pill->cornerRadius = 48;
    pill->edgeDepth = 8;
    pill->edgeShade = 0.8f;
    pill->shadow = true;
    makeText(scene, best, "NewBestText", {0, 4}, {380, 80}, tr("UI.NewBest"),
             {kHeadingSize - 6, true, sd::TextAlign::Center, kWhite, true});
    best->transform().setLocalEulerZ(3);
    sd::tween::scale(best, 1.08f, 0.45f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    best->setActive(false);
    p.newBestScore = best;
}

void buildStampCard(GameLevel& level, sd::SceneObject* screen) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    int skin = stampcard::skinOnCard();

    sd::UIImage* card = customImage(scene, screen, "StampBG", {540, kStampY}, {840, 250},
                                    [skin](sd::Draw& d, sd::Vec2 size) { drawStampCard(d, size, skin, kStampGap, kStampSize); });
    card->cached = true; // the card's art holds still while the results show
    p.stampBG = &card->object();
    p.stampText = makeText(scene, p.stampBG.get(), "StampText", {0, -82}, {780, 56}, stampcard::caption(),
                           {kLabelSize + 2, true, sd::TextAlign::Center, kMuted, false});

    sd::SceneObject* stamps = makeObject(scene, "Stamps", screen, {540, kStampY + 30});
    p.stamps = stamps;
    sd::Ref<sd::SceneObject>* refs[5] = {&p.stamp1, &p.stamp2, &p.stamp3, &p.stamp4, &p.stamp5};
    for (int i = 0; i < 5; ++i) {
        bool last = i == 4;
        sd::UIImage* stamp = customImage(scene, stamps, "Stamp" + std::to_string(i + 1),
                                         {(float(i) - 2) * kStampGap, 0}, {kStampSize, kStampSize},
                                         [last, skin](sd::Draw& d, sd::Vec2 size) { drawStamp(d, size, last, skin); });
        stamp->object().transform().setLocalEulerZ(float((i * 7) % 5) * 3.0f - 6.0f); // pressed on by hand
        stamp->object().setActive(false);
        *refs[i] = &stamp->object();
    }
}

struct VideoButton {
    sd::Button* button;
    sd::UIText* amount;
};

// A large green video button with its factor and the amount it pays, and the tag that says why
// when no video can play. The rarer triple offer (`bonus`) wears a gold frame and a gold
// factor, so it never reads as x2.
VideoButton makeVideoButton(sd::Scene& scene, sd::SceneObject* screen, const std::string& name, const char* factor,
                            const char* amountName, bool bonus) {
    sd::Button* b = makeButton(scene, screen, name, {540, 460}, {660, 176}, "", kReward);
    sd::SceneObject* o = &b->object();
    if (bonus) {
        sd::UIImage* frame = makeImage(scene, o, name + "Frame", {0, -4}, {660, 176}, kWhite);
        frame->shape = sd::ImageShape::Custom;
        frame->art = drawBonusFrame;
    }
    makeText(scene, o, name + "Factor", {-190, 4}, {200, 140}, factor,
             {kHeadingSize + 30, true, sd::TextAlign::Center, bonus ? kGold : kWhite, true});
    makeCoinIcon(scene, o, name + "Coin", {20, 4}, 76);
    sd::UIText* amount = makeText(scene, o, amountName, {170, 4}, {240, 110}, "0",
                                  {kHeadingSize + 8, true, sd::TextAlign::Left, kWhite, true});
    customImage(scene, o, name + "Video", {-300, 70}, {84, 84}, drawVideoSign);
    // Why the button does nothing when no video can play: a tag on the button's top edge, clear
    // of the gold above it.
    sd::UIImage* tag = makeImage(scene, screen, name + "Unavailable", {540, 572}, {740, 46}, kInk.withAlpha(0.85f));
    tag->shape = sd::ImageShape::RoundedRect;
    tag->cornerRadius = 23;
    tag->raycastTarget = false;
    makeText(scene, &tag->object(), name + "UnavailableText", {0, 1}, {712, 40}, tr("UI.VideoUnavailable"),
             {kLabelSize - 2, true, sd::TextAlign::Center, kWarning, false});
    tag->object().setActive(false);
    auto* note = screen->addComponent<VideoUnavailableNote>();
    note->button = b;
    note->note = &tag->object();
    o->setActive(false);
    return {b, amount};
}

void buildRewards(GameLevel& level, sd::SceneObject* screen) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;

    // The gold of the play.
    sd::SceneObject* earned = makeObject(scene, "EarnedGold", screen, {540, 644});
    makeCoinIcon(scene, earned, "EarnedCoin", {-120, 0}, 96);
    p.earnedGoldAmmount = makeText(scene, earned, "EarnedGoldAmmount", {90, 0}, {300, 120}, "0",
                                   {kBigNumberSize * 0.75f, true, sd::TextAlign::Left, kGold, true});

    VideoButton x2 = makeVideoButton(scene, screen, "DoubleRestartButton", "x2", "DoubleCollectGoldAmmount", false);
    VideoButton x3 = makeVideoButton(scene, screen, "TripleRestartButton", "x3", "TripleCollectGoldAmmount", true);
    p.doubleRestartButton = x2.button;
    p.doubleCollectGoldAmmount = x2.amount;
    p.tripleRestartButton = x3.button;
    p.tripleCollectGoldAmmount = x3.amount;

    // x1: the plain collect, a quiet text button under the offer.
    sd::SceneObject* x1 = makeObject(scene, "RestartButton", screen, {540, 292});
    sd::UIImage* face = x1->addComponent<sd::UIImage>(kWhite.withAlpha(0.16f), sd::ImageShape::RoundedRect);
    face->size = {440, 104};
    face->cornerRadius = 52;
    p.restartButton = x1->addComponent<sd::Button>();
    makeText(scene, x1, "RestartLabel", {-85, 2}, {230, 80}, tr("UI.Collect"),
             {kButtonSize - 6, true, sd::TextAlign::Right, kWhite, true});
    makeCoinIcon(scene, x1, "RestartCoin", {62, 2}, 52);
    p.collectGoldAmmount = makeText(scene, x1, "CollectGoldAmmount", {158, 2}, {120, 70}, "0",
                                    {kBodySize + 4, true, sd::TextAlign::Left, kWhite, true});
}

void buildOfflineNotice(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* notice = makeObject(scene, "OfflineScreen", level.canvas);
    makeDimmer(scene, notice, "OfflineDimmer", 0.6f);
    sd::UIImage* panel = makePanel(scene, notice, "OfflinePanel", {540, 1000}, {840, 680});
    sd::SceneObject* o = &panel->object();
    customImage(scene, o, "OfflineIcon", {0, 215}, {120, 120}, [](sd::Draw& d, sd::Vec2 s) { drawNoSignal(d, s, kMuted); });
    makeText(scene, o, "OfflineTitle", {0, 95}, {740, 90}, tr("UI.NoInternetTitle"),
             {kHeadingSize - 8, true, sd::TextAlign::Center, kInk, false});
    sd::UIText* body = makeText(scene, o, "OfflineBody", {0, -20}, {700, 110},
                                tr("UI.NoInternetBody"), {kBodySize, false, sd::TextAlign::Center,
                                                                                 kMuted, false});
    body->wrap = true;
    sd::Button* ok = makeButton(scene, o, "OkButton", {0, -210}, {340, 120}, tr("UI.Ok"));
    auto* closer = ok->object().addComponent<okButton>();
    closer->screen = notice;
    ok->addListener([closer] { closer->CloseScreen(); });
    notice->addComponent<PanelIntro>()->pivot = {540, 1000};
    notice->setActive(false);
    p.offlineScreen = notice;
}

void buildBannerBackdrop(GameLevel& level) {
    sd::UIImage* strip = makeImage(level.scene, level.canvas, "BannerBG", {540, 80}, {1080, 160},
                                   kShade.withAlpha(0.85f));
    strip->raycastTarget = true; // the advert sits on it; nothing under it takes the pointer
    strip->object().setActive(false);
    level.player->bannerBG = &strip->object();
}

} // namespace

void buildGameEndScreen(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* screen = makeObject(scene, "GameEndedScreen", level.canvas);
    p.gameEndedScreen = screen;
    // Child 0: the veil, faded in to half when the play ends; near black so half dims well.
    makeDimmer(scene, screen, "Dimmer", 0.0f);

    sd::UIImage* panel = makePanel(scene, screen, "ResultsPanel", {540, kPanelY}, {940, 900});
    buildHeights(level, &panel->object());
    buildStampCard(level, screen);
    // The challenge panel of the results goes here (the progression builder fills it).
    level.challengeArea = makeObject(scene, "ChallengeArea", screen, {540, 870});
    buildRewards(level, screen);
    buildHeadings(level, screen); // after the panel: the crash hint sits on it

    sd::UIImage* confetti = customImage(scene, screen, "Confetti", {540, 960}, {1080, 1920}, drawConfetti);
    confetti->raycastTarget = false;
    confetti->object().setActive(false);
    p.confetti = &confetti->object();
    // Grows from further away than the other popups: the crash shows before the results cover it.
    auto* intro = screen->addComponent<PanelIntro>();
    intro->pivot = {540, kPanelY};
    intro->fromScale = 0.4f;
    intro->duration = 0.3f;
    intro->delay = 0.12f; // the impact's burst and shake first; in whole within 0.5 s
    screen->setActive(false);

    buildOfflineNotice(level);
    buildBannerBackdrop(level);
}
