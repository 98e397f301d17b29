// Upgrades, challenges, skins and the offline popup of the game level: the three upgrade cards
// at the bottom of the Ready state, the challenge banners of a play and the challenge panels of
// the end screen, the skins screen, the new-skin screen and the offline-earnings popup.
#include "gameplay/player.hpp"
#include "levels/game_level.hpp"
#include "levels/level_common.hpp"
#include "levels/progression_common.hpp"
#include "presentation/panel_intro.hpp"
#include "art/skin_art.hpp"
#include "progression/challenge_records.hpp"
#include "progression/challenge_system.hpp"
#include "progression/new_skin_caption.hpp"
#include "progression/offline_earnings_screen.hpp"
#include "progression/skin_in_use_mark.hpp"
#include "progression/skins_system.hpp"
#include "progression/upgrade_system.hpp"

#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

#include <algorithm>
#include <array>

using namespace lvl;

namespace {

// Builds the objects for upgrades, challenges, skins and offline earnings, and wires them to the
// components that run them. buildGameProgression calls one builder per concern; each makes its
// objects with shared helpers, adds a system or screen component and hands it the objects or the
// Player it works with. The skins, new-skin and offline screens are left inactive and reach the
// Player through its own fields. Player::upgradesArea, gameEndedScreen, offlineScreen and
// GameLevel::challengeArea are read here, so they have to be set before. Positions directly under
// the canvas count from its lower left corner, those of deeper children from their parent.
const sd::Color kCard = kInk;

// ---- upgrades ----

struct UpgradeLook {
    const char* name; // the card's object is "Upgrade" + name
    std::string label;
    sd::Color face;
    // Called with half the face's size, not the full one: 105 x 100 for the 210 x 200 face.
    sd::DrawCallback icon;
};

// Cards are laid out around the middle one: index 0, 1 and 2 give x = -345, 0 and 345, which
// leaves 30 between cards 315 wide. The level, percent and cost texts are placeholders.
// UpgradeSystem is handed the panel above the cards and no reference to a single part, so treat
// the object names and their nesting as fixed.
void buildUpgradeCard(sd::Scene& scene, sd::SceneObject* panel, int index, const UpgradeLook& look) {
    // The button sits on the card's root and its face on a child: the panel's own tints show an
    // entry that cannot be bought, not the toolkit's fade of a disabled button.
    sd::SceneObject* card = makeObject(scene, std::string("Upgrade") + look.name, panel, {(index - 1) * 345.0f, 0});
    card->addComponent<sd::Button>();
    sd::UIImage* back = makeImage(scene, card, "Back", {0, 0}, {315, 380}, kCard);
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 36;
    back->shadow = true;
    // The root holds the Button but no image of its own, so the card-sized back is the part that
    // takes the touch.
    back->raycastTarget = true;

    makeText(scene, card, "Label", {0, 152}, {280, 56}, look.label, TextSpec{kLabelSize + 4, true});
    sd::UIImage* face = makeImage(scene, card, "Face", {0, 25}, {210, 200}, kWhite);
    face->shape = sd::ImageShape::Custom;
    // The art callback runs after this function has returned, and look refers to an array local to
    // buildUpgrades, so the colour and the icon are copied and captured by value.
    sd::Color tone = look.face;
    sd::DrawCallback icon = look.icon;
    face->art = [tone, icon](sd::Draw& d, sd::Vec2 size) {
        d.roundedRect({0, 0}, size, 34, tone);
        d.roundedRect({0, size.y * 0.18f}, {size.x - 24, size.y * 0.5f}, 26, kWhite.withAlpha(0.12f));
        icon(d, {size.x * 0.5f, size.y * 0.5f});
    };
    TextSpec small{kLabelSize, true, sd::TextAlign::Center, kWhite, true};
    // The level reads as a badge on the icon's top edge, not as loose text.
    sd::UIImage* levelBadge = makeImage(scene, &face->object(), "LevelBadge", {0, 80}, {150, 48}, kInk.withAlpha(0.85f));
    levelBadge->shape = sd::ImageShape::RoundedRect;
    levelBadge->cornerRadius = 24;
    makeText(scene, &face->object(), "Level", {0, 80}, {136, 44}, "[lvl0]",
             TextSpec{kLabelSize - 4, true, sd::TextAlign::Center, kGold, false});
    makeText(scene, &face->object(), "Percent", {0, -74}, {190, 44}, "0%", small);

    makeCoinIcon(scene, card, "CostCoin", {-78, -132}, 54);
    makeText(scene, card, "Cost", {28, -132}, {170, 64}, "0", TextSpec{kButtonSize - 6, true});

    // Stands on the cost row and is wide enough to cover it: the pill spans x from -125 to 125,
    // while the coin starts at -105 and the cost text's box ends at 113.
    sd::SceneObject* badge = makeObject(scene, "VideoBadge", card, {0, -132});
    sd::UIImage* pill = makeImage(scene, badge, "VideoPill", {0, 0}, {250, 78}, kWhite);
    pill->shape = sd::ImageShape::Custom;
    pill->art = [](sd::Draw& d, sd::Vec2 size) { drawVideoBadge(d, size); };
    badge->setActive(false);

    sd::SceneObject* arrow = makeObject(scene, "PromptArrow", card, {0, 258});
    sd::UIImage* arrowArt = makeImage(scene, arrow, "ArrowArt", {0, 0}, {110, 120}, kWhite);
    arrowArt->shape = sd::ImageShape::Custom;
    arrowArt->art = [](sd::Draw& d, sd::Vec2 size) { drawDownArrow(d, size, kWarning); };
    // The endless tween moves the art inside the arrow object, so it swings between 0 and 28 while
    // the arrow keeps its own place at 258. On the arrow itself the same tween would pull it from
    // 258 down to 28, onto the card.
    sd::tween::localMoveY(arrowArt->object(), 28.0f, 0.45f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    arrow->setActive(false);
}

void buildUpgrades(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    // The veil is as large as the canvas, so its offset of 960 - (kBannerBand + 210) fits the
    // screen when this area's origin stands kBannerBand + 210 above the bottom edge. Moving the
    // area means changing that offset too.
    sd::SceneObject* area = p.upgradesArea.get();

    // The backdrop dims the screen behind the cards (it is drawn under them).
    sd::UIImage* veil = makeImage(scene, area, "UpgradeButtonForcedBG", {0, 960 - (kBannerBand + 210)}, {1080, 1920}, kDim);
    veil->object().setActive(false);

    sd::SceneObject* panel = makeObject(scene, "Upgrades", area, {0, 0});
    const std::array<UpgradeLook, 3> looks{
        UpgradeLook{"SPEED", tr("UI.Speed"), kPrimary, [](sd::Draw& d, sd::Vec2 h) { drawSpeedIcon(d, h); }},
        UpgradeLook{"TIME", tr("UI.Time"), kUpgradeTime, [](sd::Draw& d, sd::Vec2 h) { drawClockIcon(d, h); }},
        UpgradeLook{"EARNINGS", tr("UI.Earnings"), kGoldRim, [](sd::Draw& d, sd::Vec2 h) { drawEarningsIcon(d, h); }},
    };
    for (int i = 0; i < 3; ++i) buildUpgradeCard(scene, panel, i, looks[size_t(i)]);
    panel->setActive(false);

    // The system sits on an object of its own, not on the panel, so hiding the panel does not
    // switch the component off with it.
    auto* system = scene.createObject("UpgradeSystem")->addComponent<UpgradeSystem>();
    system->upgrades = panel;
    system->player = level.player;
    system->upgradeButtonForcedBG = &veil->object();
}

// ---- challenges ----

sd::SceneObject* makeBanner(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 leftMiddle,
                            sd::Vec2 size, sd::Color color) {
    // The object's origin is the banner's left edge, so children count x from there and not from
    // the middle: the target icon at x 60, 84 wide, spans 18 to 102.
    sd::SceneObject* o = makeObject(scene, name, parent, leftMiddle);
    auto* back = o->addComponent<sd::UIImage>(color, sd::ImageShape::RoundedRect);
    back->size = size;
    back->pivot = {0, 0.5f}; // placed by its left edge: off screen means past the right edge
    back->cornerRadius = size.y * 0.5f;
    back->shadow = true;
    // Banners appear during a play, where touch steers the craft, so they must not catch it.
    back->raycastTarget = false;
    return o;
}

void buildChallengeBanners(GameLevel& level, ChallengeSystem& system) {
    sd::Scene& scene = level.scene;
    const TextSpec body{kBodySize - 4, true, sd::TextAlign::Left, kWhite, true};

    // Starting at x 500 and 620 wide, this banner ends at 1120, 40 past the right edge of the
    // canvas. Its text boxes end 550 from the left edge, at 1050, so they stay on screen; widening
    // them by more than 30 would cut off long texts.
    sd::SceneObject* banner = makeBanner(scene, level.canvas, "NewChallenge", {500, 1395}, {620, 130}, kCard);
    makeText(scene, banner, "Description", {330, 18}, {440, 56}, "", body);
    makeText(scene, banner, "Progress", {330, -30}, {440, 44},
             "", TextSpec{kLabelSize, true, sd::TextAlign::Left, kGold, true});
    sd::UIImage* target = makeImage(scene, banner, "TargetIcon", {60, 0}, {84, 84}, kWhite);
    target->shape = sd::ImageShape::Custom;
    target->art = [](sd::Draw& d, sd::Vec2 size) { drawTargetIcon(d, size); };
    banner->setActive(false);

    // Spans 1145 to 1315 in height and so stays clear of the NewChallenge banner above it, which
    // begins at 1330.
    sd::SceneObject* done = makeBanner(scene, level.canvas, "ChallangeComplete", {300, 1230}, {800, 170},
                                       kGood.withAlpha(0.95f));
    makeText(scene, done, "Title", {440, 36}, {600, 60}, tr("UI.ChallengeComplete"), TextSpec{kBodySize + 4, true, sd::TextAlign::Left, kWhite, true});
    makeText(scene, done, "Description", {440, -30}, {600, 50}, "", TextSpec{kLabelSize + 2, true, sd::TextAlign::Left, kWhite, true});
    sd::UIImage* tick = makeImage(scene, done, "Tick", {75, 0}, {104, 104}, kWhite);
    tick->shape = sd::ImageShape::Custom;
    tick->art = [](sd::Draw& d, sd::Vec2 size) { drawTickBadge(d, size); };
    done->setActive(false);

    // Shares the height 1395 with NewChallenge and overlaps it from x 560 on, so the two would
    // cover each other if shown together.
    sd::SceneObject* small = makeBanner(scene, level.canvas, "ChallangeCompleteSmall", {560, 1395}, {540, 96},
                                        kGood.withAlpha(0.9f));
    sd::UIImage* smallTick = makeImage(scene, small, "Tick", {50, 0}, {68, 68}, kWhite);
    smallTick->shape = sd::ImageShape::Custom;
    smallTick->art = [](sd::Draw& d, sd::Vec2 size) { drawTickBadge(d, size); };
    makeText(scene, small, "Text", {300, 0}, {410, 60}, "", TextSpec{kLabelSize, true, sd::TextAlign::Left, kWhite, true});
    small->setActive(false);

    system.newChallenge = banner;
    system.challangeComplete = done;
    system.challangeCompleteSmall = small;
}

// level.challengeArea is null until a builder sets it, and the panels are built into it here, so
// the end screen has to be built first.
void buildChallenges(GameLevel& level) {
    auto* system = level.scene.createObject("ChallengeSystem")->addComponent<ChallengeSystem>();
    system->challenges = shippedChallengeRecords();
    buildChallengeBanners(level, *system);
    ChallengePanels panels = buildChallengePanels(level.scene, level.challengeArea);
    system->newChallengeUI = panels.current;
    system->challengeCompletedUI = panels.claim;
}

// ---- skins ----

sd::SceneObject* buildSkinEntry(sd::Scene& scene, sd::SceneObject* parent, int index, sd::Vec2 at) {
    // The select button, the lock text and the in-use pill share one spot, (0, -112), so no more
    // than one of them should show at a time. The entry starts with the button and the pill hidden
    // and the lock text active but empty.
    sd::SceneObject* entry = makeObject(scene, "Skin" + std::to_string(index), parent, at);
    auto* card = entry->addComponent<sd::UIImage>(kPanelTint, sd::ImageShape::RoundedRect);
    card->size = {420, 330};
    card->cornerRadius = 30;
    sd::UIImage* picture = makeImage(scene, entry, "Picture", {0, 45}, {220, 220}, kWhite);
    picture->shape = sd::ImageShape::Custom;
    picture->art = skinPictureArt(index);
    sd::Button* select = makeButton(scene, entry, "Select", {0, -112}, {250, 82}, tr("UI.Select"), kReward, kLabelSize + 4);
    select->object().setActive(false);
    sd::UIText* lock = makeText(scene, entry, "Lock", {0, -112}, {390, 80}, "",
                                TextSpec{kLabelSize - 4, true, sd::TextAlign::Center, kLockedInk});
    lock->wrap = true;
    sd::SceneObject* inUse = makeObject(scene, "InUse", entry, {0, -112});
    sd::UIImage* pill = makeImage(scene, inUse, "InUsePill", {0, 0}, {250, 82}, kInk);
    pill->shape = sd::ImageShape::RoundedRect;
    pill->cornerRadius = 41;
    makeText(scene, inUse, "InUseText", {0, 2}, {220, 60}, tr("UI.InUse"), TextSpec{kLabelSize + 4, true, sd::TextAlign::Center, kGood});
    inUse->setActive(false);
    return entry;
}

void buildSkinsScreen(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* screen = makeObject(scene, "SkinsScreen", level.canvas);
    makeDimmer(scene, screen, "Dimmer");
    makePanel(scene, screen, "Panel", {540, 985}, {960, 1610});
    makeText(scene, screen, "Title", {540, 1700}, {700, 90}, tr("UI.Skins"), TextSpec{kHeadingSize, true});
    sd::Button* close = makeIconButton(scene, screen, "CloseSkinsScreen", {940, 1700}, 96,
                                       [](sd::Draw& d, sd::Vec2 size) { drawCross(d, size, kInk); });
    auto* system = screen->addComponent<SkinsSystem>();
    for (int i = 0; i < kSkinCount; ++i) {
        // Two columns, filled row by row: i = 3 gives column 765 and row 1, so y = 1440 - 355 =
        // 1085. Cards of 420 x 330 leave gaps of 30 across and 25 down. The panel reaches down to
        // 180 and a fourth row ends at 210, so eight entries fit; more need a new layout.
        sd::Vec2 at{i % 2 == 0 ? 315.0f : 765.0f, 1440.0f - float(i / 2) * 355.0f};
        // skins and sprites grow together in this loop, so one index finds the entry and the
        // picture of the same skin.
        system->skins.push_back(buildSkinEntry(scene, screen, i, at));
        // The new-skin screen shows the model on a pale badge: a dark skin never sits on dark.
        system->sprites.push_back([i](sd::Draw& d, sd::Vec2 size) {
            float r = std::min(size.x, size.y) * 0.5f;
            d.circle({0, 0}, r, kGold);
            d.circle({0, 0}, r * 0.93f, kPanelTint);
            drawSkinModel(i, d, {r * 1.6f, r * 0.8f});
        });
    }
    system->player = level.player;
    auto* mark = screen->addComponent<SkinInUseMark>();
    mark->player = level.player;
    // Assigned after the loop, when the list holds every entry.
    mark->entries = system->skins;
    screen->addComponent<PanelIntro>();
    screen->setActive(false);
    p.skinsScreen = screen;
    p.closeSkinsScreen = close;
    p.skinsSystem = system;
}

void buildNewSkinScreen(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* screen = makeObject(scene, "NewSkinsScreen", level.canvas);
    makeDimmer(scene, screen, "Dimmer");
    makePanel(scene, screen, "Panel", {540, 960}, {860, 1060});
    makeText(scene, screen, "Title", {540, 1390}, {760, 90}, tr("UI.NewSkin"), TextSpec{kHeadingSize - 4, true});
    // Glow, halo and picture share one centre and shrink from 500 to 440 to 410, so each shows as
    // a ring around the next. They have to be created in this order, as later siblings draw over
    // earlier ones. The pulse widens the glow to 550.
    sd::UIImage* glow = makeImage(scene, screen, "Glow", {540, 1060}, {500, 500}, kGold.withAlpha(0.35f));
    glow->shape = sd::ImageShape::Circle;
    sd::tween::scale(glow->object(), 1.1f, 0.9f).loops(-1, sd::LoopType::Yoyo).ease(sd::Ease::InSine);
    // A pale ring behind the badge, so a dark skin stands off the dark badge.
    sd::UIImage* halo = makeImage(scene, screen, "Halo", {540, 1060}, {440, 440}, kPanelTint);
    halo->shape = sd::ImageShape::Circle;
    sd::UIImage* picture = makeImage(scene, screen, "NewSkinsSprite", {540, 1060}, {410, 410}, kWhite);
    picture->shape = sd::ImageShape::Custom;
    // The image has no art yet; the Player gets the image itself, through which the picture of the
    // new skin can be set.
    p.newSkinsSprite = picture;
    sd::UIText* name = makeText(scene, screen, "NewSkinName", {540, 780}, {760, 80}, "",
                                TextSpec{kHeadingSize - 8, true, sd::TextAlign::Center, kPrimary});
    auto* caption = screen->addComponent<NewSkinCaption>();
    caption->player = level.player;
    caption->caption = name;
    p.newSkinSelect = makeButton(scene, screen, "NewSkinSelect", {540, 660}, {520, 130}, tr("UI.UseIt"), kReward);
    p.newSkinLater = makeButton(scene, screen, "NewSkinLater", {540, 510}, {360, 96}, tr("UI.Later"),
                                kSecondary, kBodySize);
    screen->addComponent<PanelIntro>();
    screen->setActive(false);
    p.newSkinsScreen = screen;
}

// ---- offline earnings ----

void buildOfflinePopup(GameLevel& level) {
    sd::Scene& scene = level.scene;
    Player& p = *level.player;
    sd::SceneObject* popup = makeObject(scene, "OfflineEarnings", level.canvas);
    makeDimmer(scene, popup, "Dimmer");
    makePanel(scene, popup, "Panel", {540, 1010}, {860, 900});
    makeText(scene, popup, "Title", {540, 1340}, {760, 90}, tr("UI.WelcomeBack"), TextSpec{kHeadingSize, true});
    sd::UIText* away = makeText(scene, popup, "Subtitle", {540, 1240}, {760, 100}, "", TextSpec{kBodySize - 4, false});
    away->wrap = true;
    makeCoinIcon(scene, popup, "Coin", {350, 1110}, 120);
    auto* screen = popup->addComponent<OfflineEarningsScreen>();
    screen->awayText = away;
    screen->collectAmmount = makeText(scene, popup, "CollectAmmount", {600, 1110}, {340, 150}, "0",
                                      TextSpec{kBigNumberSize - 20, true, sd::TextAlign::Left});

    // The label is empty because the button's face is put together from four parts placed side by
    // side: play badge, "x2", coin and amount. Their boxes run from -265 to 270 inside a half
    // width of 310, so a wider amount has about 40 to grow.
    sd::Button* twice = makeButton(scene, popup, "DoubleButton", {540, 890}, {620, 150}, "", kReward);
    sd::UIImage* badge = makeImage(scene, &twice->object(), "PlayBadge", {-220, 4}, {90, 90}, kWhite);
    badge->shape = sd::ImageShape::Custom;
    badge->art = [](sd::Draw& d, sd::Vec2 size) { drawPlayTriangle(d, size); };
    makeText(scene, &twice->object(), "Factor", {-110, 4}, {120, 100}, "x2",
             TextSpec{kButtonSize + 8, true, sd::TextAlign::Center, kWhite, true});
    makeCoinIcon(scene, &twice->object(), "Coin", {0, 4}, 70);
    screen->doubleCollectAmmount = makeText(scene, &twice->object(), "DoubleCollectAmmount", {160, 4}, {220, 100}, "0",
                                            TextSpec{kButtonSize + 8, true, sd::TextAlign::Left, kWhite});
    // Doubling starts out disabled, while the collect button below is left as makeButton made it.
    twice->setInteractable(false);
    screen->doubleButton = twice;
    screen->collectButton = makeButton(scene, popup, "CollectButton", {540, 700}, {380, 110}, tr("UI.CollectButton"),
                                       kSecondary, kBodySize + 4);
    // Both references are taken from the Player at this moment; a screen assigned to the Player
    // later would not reach this component.
    screen->gameEndedScreen = p.gameEndedScreen;
    screen->offlineScreen = p.offlineScreen;
    // The same point as the centre of the panel above, so move the two together.
    popup->addComponent<PanelIntro>()->pivot = {540, 1010};
    popup->setActive(false);
    p.offlineEarnings = popup;
    // The no-connection notice answers the popup's double button, so it draws over the popup.
    if (sd::SceneObject* notice = p.offlineScreen.get()) {
        // Read before the detach, which would lose it.
        sd::SceneObject* parent = notice->parent();
        // Detaching and attaching again puts the notice behind its siblings in the child order,
        // and later children draw on top. This works only after the popup has been created.
        notice->setParent(nullptr, false);
        notice->setParent(parent, false);
    }
}

} // namespace

// The order also sets what draws on top among the canvas children: banners first, then the skins
// screen, the new-skin screen over it, and the offline popup last.
void buildGameProgression(GameLevel& level) {
    buildUpgrades(level);
    buildChallenges(level);
    buildSkinsScreen(level);
    buildNewSkinScreen(level);
    buildOfflinePopup(level);
}
