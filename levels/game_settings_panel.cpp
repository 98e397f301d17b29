// The settings panel of the game level: a card over a veil with the sound and vibration
// switches, the publisher's banner, the privacy and feedback links and a close cross. The panel
// object carries Toggles and stays inactive until the menu's settings button opens it.
#include "levels/game_level.hpp"

#include "gameplay/player.hpp"
#include "levels/level_common.hpp"
#include "presentation/panel_intro.hpp"
#include "presentation/toggles.hpp"

#include "engine/tween/tweens.hpp"
#include "engine/ui/ui.hpp"

#include <cmath>

using namespace lvl;

namespace {

// Builds the settings panel and connects its controls to a Toggles component on the panel object.
// buildGameSettingsPanel makes the card, fills it from top to bottom through the row helpers, and
// keeps the switches and buttons they return. It then hands the two switches and the Player to
// Toggles and adds listeners that forward each press to one of its methods. Opening works through
// the Player's settingsButton, which has to be set before this runs. The panel is switched off as
// the last step.
constexpr sd::Vec2 kCardCentre{540, 1010};
// Everything on the card is placed from its centre, so x runs from -450 to 450 and y from -560 to
// 560.
constexpr sd::Vec2 kCardSize{900, 1120};
constexpr sd::Vec2 kSwitchSize{170, 88};

// The drawing functions take a colour, but an image's art callback gets just the canvas and a
// size, so the lambda carries the function and the colour by value.
sd::UIImage* makeIcon(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at, float size,
                      void (*art)(sd::Draw&, sd::Vec2, sd::Color), sd::Color color) {
    sd::UIImage* icon = makeImage(scene, parent, name, at, {size, size}, kWhite);
    icon->shape = sd::ImageShape::Custom;
    icon->art = [art, color](sd::Draw& d, sd::Vec2 s) { art(d, s, color); };
    return icon;
}

// ---- parts of the card ----

// A switch: a grey track; while on, a green track with the knob on the right over it.
sd::Toggle* makeSwitch(sd::Scene& scene, sd::SceneObject* parent, const std::string& name, sd::Vec2 at) {
    sd::SceneObject* o = makeObject(scene, name, parent, at);
    auto* track = o->addComponent<sd::UIImage>(kSwitchOff, sd::ImageShape::RoundedRect);
    track->size = kSwitchSize;
    track->cornerRadius = kSwitchSize.y * 0.5f;
    auto* toggle = o->addComponent<sd::Toggle>();

    // With a track of 170 x 88 the knob is 74 wide and its centre sits 41 from the middle. Its
    // outer edge is then at 41 + 37 = 78 of 85, the same margin of 7 as above and below.
    float knob = kSwitchSize.y - 14;
    float knobX = (kSwitchSize.x - kSwitchSize.y) * 0.5f;
    sd::UIImage* on = makeImage(scene, o, name + "On", {0, 0}, kSwitchSize, kGood);
    on->shape = sd::ImageShape::RoundedRect;
    on->cornerRadius = kSwitchSize.y * 0.5f;
    // A child of the green track, so that it shows and hides with it. The off knob hangs on the
    // switch itself and is named separately as offGraphic.
    sd::UIImage* onKnob = makeImage(scene, &on->object(), name + "OnKnob", {knobX, 0}, {knob, knob}, kWhite);
    onKnob->shape = sd::ImageShape::Circle;
    onKnob->shadow = true;
    onKnob->shadowBlur = 10;
    onKnob->shadowOffset = {0, -4};
    sd::UIImage* offKnob = makeImage(scene, o, name + "OffKnob", {-knobX, 0}, {knob, knob}, kWhite);
    offKnob->shape = sd::ImageShape::Circle;
    offKnob->shadow = true;
    offKnob->shadowBlur = 10;
    offKnob->shadowOffset = {0, -4};
    toggle->graphic = &on->object();
    toggle->offGraphic = &offKnob->object();
    return toggle;
}

// The plain name goes to the switch, and the other parts get a suffix: "AudioToggle" is the object
// with the sd::Toggle, "AudioToggleRow" the row around it. The label's box ends at x 130 and the
// switch starts at 185, which limits how long a translated label can be.
sd::Toggle* makeSwitchRow(sd::Scene& scene, sd::SceneObject* card, const std::string& name, float y,
                          const std::string& label, void (*icon)(sd::Draw&, sd::Vec2, sd::Color)) {
    sd::SceneObject* row = makeObject(scene, name + "Row", card, {0, y});
    sd::UIImage* back = makeImage(scene, row, name + "RowBack", {0, 0}, {780, 130}, kPanelTint);
    back->shape = sd::ImageShape::RoundedRect;
    back->cornerRadius = 28;
    makeIcon(scene, row, name + "Icon", {-310, 0}, 84, icon, kInk);
    makeText(scene, row, name + "Label", {-60, 0}, {380, 80}, label,
             TextSpec{kButtonSize - 4, true, sd::TextAlign::Left, kInk});
    return makeSwitch(scene, row, name, {270, 0});
}

sd::Button* makeLinkButton(sd::Scene& scene, sd::SceneObject* card, const std::string& name, float y,
                           const std::string& label, sd::Color color,
                           void (*icon)(sd::Draw&, sd::Vec2, sd::Color)) {
    // The links are the panel's quiet rows: pale faces with dark words, one family with the switches.
    sd::Button* button = makeButton(scene, card, name, {0, y}, {780, 116}, label, color, kButtonSize - 8);
    // Relies on makeButton adding its label as the first child; if another child came first, the
    // shift and the recolouring would miss the words.
    sd::SceneObject* words = button->object().child(0);
    // Shifted right to make room for the icon, which spans x from -338 to -262.
    words->transform().setLocalPosition({40, 4, 0});
    if (auto* text = words->getComponent<sd::UIText>()) text->setColor(kInk);
    if (auto* face = button->getComponent<sd::UIImage>()) {
        face->edgeDepth = 6;
        face->shadow = false;
    }
    makeIcon(scene, &button->object(), name + "Icon", {-300, 4}, 76, icon, kSurfaceWater);
    return button;
}

// The publisher's banner: its name over a night-to-blue card, with a small tr("UI.MoreGames") line.
sd::Button* makePublisherBanner(sd::Scene& scene, sd::SceneObject* card, float y) {
    sd::SceneObject* o = makeObject(scene, "TarvexBanner", card, {0, y});
    auto* face = o->addComponent<sd::UIImage>(kWhite, sd::ImageShape::Custom);
    face->size = {780, 190};
    face->shadow = true;
    face->art = drawPublisherCard;
    auto* button = o->addComponent<sd::Button>();
    makeText(scene, o, "TarvexName", {-130, 8}, {440, 90}, "TARVEX",
             TextSpec{kHeadingSize + 12, true, sd::TextAlign::Center, kWhite});
    // The card's one action, in the primary colour: a pill with an arrow.
    sd::UIImage* more = makeImage(scene, o, "TarvexMoreBack", {235, 4}, {270, 92}, kWhite);
    more->shape = sd::ImageShape::Custom;
    more->art = drawArrowPill;
    // Centred at 220 and not at the pill's 235: the text box ends at 320, which leaves the last 50
    // of the pill for the arrow.
    makeText(scene, o, "TarvexMore", {220, 6}, {200, 60}, tr("UI.MoreGames"),
             TextSpec{kLabelSize, true, sd::TextAlign::Center, kWhite});
    return button;
}

} // namespace

void buildGameSettingsPanel(GameLevel& level) {
    sd::Scene& scene = level.scene;
    sd::SceneObject* panel = makeObject(scene, "SettingsPanel", level.canvas);
    makeDimmer(scene, panel, "SettingsDimmer");
    sd::UIImage* card = makePanel(scene, panel, "SettingsCard", kCardCentre, kCardSize);
    sd::SceneObject* c = &card->object();
    makeText(scene, c, "SettingsTitle", {0, 500}, {600, 90}, tr("UI.Settings"), TextSpec{kHeadingSize, true});
    sd::Button* close = makeIconButton(scene, c, "SettingsCloseButton", {380, 500}, 96,
                                       [](sd::Draw& d, sd::Vec2 size) { drawCloseCross(d, size, kInk); });
    // Mirrors the close button.
    sd::Button* fullscreen = makeIconButton(scene, c, "FullscreenButton", {-380, 500}, 96, [](sd::Draw& d, sd::Vec2 size) {
        drawFullscreenCorners(d, size, kInk);
    });

    // The y values are row centres. The switch rows are 130 high, so 330 and 170 leave a gap of
    // 30; the banner is 190 high and the links 116, which leaves 44 to 50 between the rest. A
    // taller row means moving those below it.
    sd::Toggle* audio = makeSwitchRow(scene, c, "AudioToggle", 330, tr("UI.Sound"), drawSpeaker);
    sd::Toggle* vibrations = makeSwitchRow(scene, c, "VibrationsToggle", 170, tr("UI.Vibrations"), drawVibration);
    sd::Button* publisher = makePublisherBanner(scene, c, -40);
    sd::Button* privacy = makeLinkButton(scene, c, "PrivacyPolicy", -240, tr("UI.PrivacyPolicy"), kPanelTint, drawShield);
    sd::Button* feedback = makeLinkButton(scene, c, "SendFeedbackEmail", -400, tr("UI.SendFeedback"), kPanelTint, drawEnvelope);

    auto* toggles = panel->addComponent<Toggles>();
    toggles->audioToggle = audio;
    toggles->vibrationsToggle = vibrations;
    toggles->player = level.player;

    // The bindings a scene editor would make.
    sd::Ref<Toggles> self = toggles;
    // The listeners hold a Ref and test it, so a press does nothing once the component is gone.
    // The new switch state is dropped here, as onAudioToggle takes no argument.
    audio->addListener([self](bool) { if (self) self->onAudioToggle(); });
    vibrations->addListener([self](bool) { if (self) self->onVibrationsToggle(); });
    close->addListener([self] { if (self) self->CloseButton(); });
    publisher->addListener([self] { if (self) self->TarvexBanner(); });
    privacy->addListener([self] { if (self) self->PrivacyPolicy(); });
    feedback->addListener([self] { if (self) self->SendFeedbackEmail(); });
    fullscreen->addListener([self] { if (self) self->FullscreenButton(); });
    // The opener exists before the panel and lies outside it, so it can still be pressed while the
    // panel is inactive. A missing opener is logged, but one without a Button is passed over
    // silently.
    if (sd::SceneObject* opener = level.player->settingsButton.get()) {
        if (auto* button = opener->getComponent<sd::Button>())
            button->addListener([self] { if (self) self->SettingsButton(); });
    } else {
        sd::Log::warn("game level: no settings button to open the settings panel with");
    }
    // Uses the card's own centre, so the intro stays matched to the card when kCardCentre changes.
    panel->addComponent<PanelIntro>()->pivot = kCardCentre;
    panel->setActive(false);
}
