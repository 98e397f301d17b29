/*
 * Builds the house ad and the banner from UI objects on the services' canvas and keeps them in
 * step with the ad logic. showAd() makes the tree and stores references to the parts that change;
 * updateAd() then moves the progress bar and rewrites texts until hideAd() lets the tree leave.
 * The picture is redrawn from the time since opening alone, so it holds no state between frames.
 * The ad and the banner are separate roots held by object references, and a reference that reads
 * null means that root has to be made again.
 */
#include "services/ads/canvas_ad_presenter.hpp"

#include "art/palette.hpp"
#include "art/type_sizes.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui.hpp"
#include "services/core/services_canvas.hpp"
#include "services/core/services_ui_kit.hpp"
#include "services/varosh.hpp"

#include <cmath>

namespace ui = services_ui;

namespace {
std::string tr(const char* key) { return Varosh::Localisation.GetLocalisedString(key); }
} // namespace

// The banner is a canvas root of its own, so hiding the ad does not remove it. Its reference may
// already read null if the canvas went first.
CanvasAdPresenter::~CanvasAdPresenter() {
    hideAd();
    if (auto* b = m_banner.get()) b->destroy();
}

namespace {

// Replaces the first "{0}" only: "{0} s" with "7" gives "7 s". A text without the mark comes back
// unchanged.
std::string filled(std::string text, const std::string& value) {
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The house ad's "video": a dawn sky over the sea, the sun, and the little craft leaping out of
// the water along an arc and diving back in, a trail behind it and spray where it meets the
// water, over and over. `t` is seconds since the ad opened.
constexpr float kLeapSeconds = 3.2f;

// A pose on the arc: `at` is measured from the picture's centre with y upwards, and `degrees` is
// the tilt along the direction of flight.
struct Leap {
    sd::Vec2 at;
    float degrees;
};

// Where the craft is at a point `u` (0 to 1) of the leap, in the picture's frame.
Leap leapAt(float u, float w, float h, float sea) {
    // x runs evenly from -0.42w to 0.42w while y follows a parabola in s, which goes from -1 to 1.
    // At u = 0 and 1 the craft is 0.1h below the sea line, at u = 0.5 it is 0.24h above it.
    float x = (u - 0.5f) * w * 0.84f;
    float s = 2 * u - 1;
    float y = sea - h * 0.1f + h * 0.34f * (1 - s * s);
    // The derivative of y by u over that of x by u; a change to the arc above has to be repeated
    // here or the craft flies askew. In the 960 by 1080 picture u = 0 gives a slope of about 1.82,
    // a climb of about 61 degrees.
    float slope = -h * 0.34f * 2 * s * 2 / (w * 0.84f); // dy/dx
    return {{x, y}, std::atan(slope) * 57.29578f};
}

void drawCraft(sd::Draw& d, const Leap& leap) {
    // The pose is applied on top of the picture's own transform, which is put back at the end;
    // otherwise the sea and spray drawn later would tilt with the craft.
    sd::Affine saved = d.transform();
    d.setTransform(saved * sd::Affine::trs(leap.at, leap.degrees, {1, 1}));
    d.ellipse({0, 0}, {110, 40}, art::kGold);
    d.rect({-6, 40}, {46, 28}, art::kGoldRim);
    d.triangle({-100, 0}, {-140, 36}, {-140, -36}, art::kGoldRim);
    for (int i = 0; i < 3; ++i) d.circle({-28 + float(i) * 36, 4}, 10, art::kWaveCrest);
    d.setTransform(saved);
}

void drawHouseArt(sd::Draw& d, sd::Vec2 size, float t) {
    const sd::GradientStop sky[] = {{0.0f, art::kHighSkyBottom}, {0.55f, art::kLowSkyTop}, {1.0f, art::kAdSkyLow}};
    float w = size.x, h = size.y, sea = -h * 0.18f;
    // The sky reaches from the sea line up to the top edge. With h = 1080 the sea is at -194.4, so
    // the strip is 734.4 high around y = 172.8.
    d.verticalGradient({0, (sea + h * 0.5f) * 0.5f}, {w, h * 0.5f - sea}, sky, 3);
    float glow = 0.5f + 0.5f * std::sin(t * 1.7f);
    d.circle({w * 0.26f, sea + h * 0.07f}, h * (0.13f + 0.01f * glow), art::kAdSun.withAlpha(0.35f));
    d.circle({w * 0.26f, sea + h * 0.07f}, h * 0.1f, art::kAdSun);

    // The place within the current leap: t = 8 leaves 1.6 of 3.2 seconds, so u = 0.5, the top of
    // the arc.
    float u = std::fmod(t, kLeapSeconds) / kLeapSeconds;
    // The trail: where the craft was a moment ago, in the air only.
    for (int i = 1; i <= 10; ++i) {
        float back = u - float(i) * 0.018f;
        // Later dots lie further back still, so the first one before the start of this leap ends
        // the trail.
        if (back < 0) break;
        Leap p = leapAt(back, w, h, sea);
        if (p.at.y > sea) d.circle(p.at, 14 - float(i), sd::Color::white().withAlpha(1 - float(i) * 0.08f));
    }
    drawCraft(d, leapAt(u, w, h, sea));

    // The sea over the craft's dive, so under water it reads as under water.
    d.rect({0, (sea - h * 0.5f) * 0.5f}, {w, sea + h * 0.5f}, art::kSurfaceWater.withAlpha(0.82f));
    for (int i = 0; i < 4; ++i) // a few slow light bands in the water
        d.rect({(float(i) - 1.5f) * w * 0.28f + std::sin(t * 0.6f + float(i)) * 20, sea - h * 0.16f}, {36, h * 0.3f},
               art::kWaveCrest.withAlpha(0.07f));
    const int crests = 12;
    for (int i = 0; i < crests; ++i) {
        float x0 = -w * 0.5f + w * float(i) / crests, x1 = x0 + w / crests;
        // The end height of one piece uses the same phase, i + 1, as the start of the next, so the
        // pieces join into one unbroken line.
        float y0 = sea + 5 * std::sin(t * 3 + float(i)), y1 = sea + 5 * std::sin(t * 3 + float(i + 1));
        d.line({x0, y0}, {x1, y1}, 7, art::kWaveCrest);
    }
    // Spray where it leaves the water and where it dives back in, for a moment after each.
    for (float meet : {0.11f, 0.89f}) {
        float since = (u - meet) * kLeapSeconds;
        if (since < 0 || since > 0.6f) continue;
        // Only x is taken from the arc. At u = 0.11 the craft's centre is already about 0.03h
        // above the water, so y is set to the sea line.
        sd::Vec2 at{leapAt(meet, w, h, sea).at.x, sea};
        float k = since / 0.6f;
        for (int i = 0; i < 9; ++i) {
            float a = (30 + float(i) * 15) * 0.0174533f;
            // Nine drops fan out from 30 to 150 degrees. The k * k term pulls them down: the
            // middle one ends at 140 - 160 = -20, just below the sea line.
            sd::Vec2 drop{at.x + std::cos(a) * 110 * k, at.y + std::sin(a) * 140 * k - 160 * k * k};
            d.circle(drop, 12 * (1 - k) + 3, sd::Color::white().withAlpha(1 - k));
        }
        d.ring(at, 40 + 80 * k, 34 + 80 * k, sd::Color::white().withAlpha(0.8f * (1 - k)));
    }
}

void drawCloseCross(sd::Draw& d, sd::Vec2 size) {
    float r = size.x * 0.5f;
    d.circle({0, 0}, r, art::kInk.withAlpha(0.85f));
    d.ring({0, 0}, r, r - 5, sd::Color::white());
    float a = r * 0.38f;
    d.line({-a, -a}, {a, a}, r * 0.16f, sd::Color::white());
    d.line({-a, a}, {a, -a}, r * 0.16f, sd::Color::white());
}

} // namespace

void CanvasAdPresenter::showAd(const AdScreenSpec& spec, std::function<void()> onClosePressed) {
    // An ad still up goes first, together with its close callback. If no root can be made after
    // that, adShowing() stays false, which the mediation's next tick takes as the end of the show.
    hideAd();
    sd::SceneObject* root = m_canvas->createRoot("VaroshAd");
    if (!root) return;
    m_ad = root;
    m_onClose = std::move(onClosePressed);
    m_length = spec.seconds;
    m_shownSecond = -1;
    bool rewarded = spec.format == AdFormat::Rewarded;
    m_rewarded = rewarded;

    sd::UIImage* backdrop = ui::blocker(*root, art::kDeepWater);
    sd::Vec2 centre = sd::Canvas::referenceResolution() * 0.5f;
    sd::SceneObject& screen = *ui::child(*root, "Screen", centre);
    ui::comeIn(*root, backdrop, &screen, 0.94f);
    ui::text(screen, "Kind", tr(rewarded ? "UI.RewardedVideo" : "UI.Advertisement"), {-170, 860}, {600, 60}, 36, true,
             art::kGold);
    sd::UIImage* art = ui::image(screen, "Art", {0, 250}, {960, 1080}, sd::Color::white());
    art->shape = sd::ImageShape::Custom;
    // Captured by value, so the drawing function needs nothing from this presenter and can run for
    // as long as the image exists.
    double opened = sd::Time::unscaledTime();
    art->art = [opened](sd::Draw& d, sd::Vec2 size) { drawHouseArt(d, size, float(sd::Time::unscaledTime() - opened)); };
    art->shadow = true;
    ui::text(art->object(), "GameName", tr("Generic.GameName"), {0, 410}, {860, 150}, 120, true, sd::Color::white());
    ui::text(art->object(), "Pitch", tr("UI.AdPitch"), {0, 250}, {860, 170}, art::kHeadingSize, true, sd::Color::white());
    sd::UIImage* play = ui::image(art->object(), "PlayFree", {0, -400}, {640, 130}, art::kPrimary);
    play->cornerRadius = 65;
    play->edgeDepth = 10;
    ui::text(play->object(), "Label", tr("UI.AdPlayNow"), {0, 4}, {600, 100}, art::kButtonSize, true, sd::Color::white());

    sd::UIImage* badge = ui::image(screen, "CountdownBadge", {0, -470}, {190, 190}, sd::Color::white());
    badge->shape = sd::ImageShape::Circle;
    m_countdown = ui::text(badge->object(), "Countdown", "", {0, 0}, {150, 130}, 100, true, art::kInk);
    ui::image(screen, "Track", {0, -620}, {900, 24}, art::kWhite.withAlpha(0.25f))->cornerRadius = 12;
    sd::UIImage* bar = ui::image(screen, "Progress", {0, -620}, {900, 24}, art::kGold);
    bar->cornerRadius = 12;
    bar->fillMethod = sd::FillMethod::Horizontal;
    bar->fillOrigin = sd::FillOrigin::Left;
    bar->setFillAmount(0);
    m_progress = bar;
    m_rewardIn = ui::text(screen, "Hint", rewarded ? tr("UI.AdHint") : "", {0, -700}, {900, 60}, 36, true,
                          sd::Color::white());

    sd::Button* close = ui::button(screen, "VaroshAdClose", "", {420, 850}, {120, 120}, sd::Color::white(), art::kInk,
                                   [this] {
                                       // Looked up at the press, so one that arrives after
                                       // hideAd() finds no callback and does nothing.
                                       if (m_onClose) m_onClose();
                                   });
    sd::UIImage* cross = close->getComponent<sd::UIImage>();
    cross->shape = sd::ImageShape::Custom;
    cross->edgeDepth = 0;
    cross->art = drawCloseCross;
    m_close = &close->object();
    // Set together with the button's state because updateAd() touches the button only when the
    // value changes. The call below also writes the first countdown text, since m_shownSecond is
    // still -1.
    m_closable = rewarded;
    m_close->setActive(m_closable);
    updateAd(spec.seconds, m_closable);
}

void CanvasAdPresenter::updateAd(float secondsLeft, bool closable) {
    if (!m_ad.get()) return;
    // An ad of length 0 shows a full bar instead of dividing by zero.
    if (auto* bar = m_progress.get()) bar->setFillAmount(m_length > 0 ? 1.0f - secondsLeft / m_length : 1.0f);
    // Rounded up, so 14.2 seconds left reads 15 and 0 appears only when no time is left.
    int second = int(std::ceil(std::max(0.0f, secondsLeft)));
    if (second != m_shownSecond) {
        m_shownSecond = second;
        if (auto* t = m_countdown.get()) t->setText(std::to_string(second));
        if (auto* t = m_rewardIn.get(); t && m_rewarded)
            t->setText(second > 0 ? filled(tr("UI.AdSeconds"), std::to_string(second)) : tr("UI.AdHint"));
    }
    if (closable != m_closable) {
        m_closable = closable;
        if (auto* c = m_close.get()) c->setActive(closable);
    }
}

// The reference is dropped at once, so adShowing() is false and updateAd() does nothing from here
// on, however long the root takes to leave. Calling it with no ad up is harmless.
void CanvasAdPresenter::hideAd() {
    m_onClose = nullptr;
    if (auto* root = m_ad.get()) ui::leave(*root);
    m_ad.reset();
}

void CanvasAdPresenter::setBannerVisible(bool visible) {
    sd::SceneObject* banner = m_banner.get();
    // Hiding makes no banner: with none there, or one already inactive, nothing happens.
    if (!visible) {
        if (banner && banner->activeSelf()) banner->setActive(false);
        return;
    }
    if (banner && banner->activeSelf()) return;
    // Reached on the first show and after the old canvas took its banner along. If making it
    // fails, m_banner stays null and the next call tries again.
    if (!banner) {
        makeBanner();
        return;
    }
    // Above whatever the canvas took on while it was hidden, as a bar made now would be.
    banner->setAsLastSibling();
    banner->setActive(true);
}

void CanvasAdPresenter::prepareBanner() {
    // An existing banner is left as it is, even a visible one; only a newly made one is switched
    // off.
    if (m_banner.get()) return;
    if (sd::SceneObject* banner = makeBanner()) banner->setActive(false);
}

sd::SceneObject* CanvasAdPresenter::makeBanner() {
    sd::SceneObject* banner = m_canvas->createRoot("VaroshBanner");
    if (!banner) return nullptr;
    float width = sd::Canvas::referenceResolution().x;
    // Centred at half its height, 70 units up, so the bar covers 0 to 140 from the bottom edge.
    sd::UIImage* bar = ui::image(*banner, "Bar", {width * 0.5f, kBannerHeight * 0.5f}, {width, kBannerHeight},
                                 art::kInk.withAlpha(0.96f));
    bar->shape = sd::ImageShape::Rect;
    bar->raycastTarget = false; // the game's controls beneath stay usable
    ui::text(bar->object(), "Tag", tr("UI.AdTag"), {-width * 0.5f + 120, 0}, {200, 50}, 28, true, art::kGold);
    ui::text(bar->object(), "Line", tr("UI.Sponsored"), {40, 0}, {860, 60}, 36, false,
             sd::Color::white());
    m_banner = banner;
    return banner;
}

// Read back from the text object, so it is the last whole second updateAd() wrote, or empty when
// there is no such object.
std::string CanvasAdPresenter::countdownText() const {
    auto* t = m_countdown.get();
    return t ? t->text() : std::string();
}
