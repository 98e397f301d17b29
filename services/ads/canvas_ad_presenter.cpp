#include "services/ads/canvas_ad_presenter.hpp"

#include "art/palette.hpp"
#include "art/type_sizes.hpp"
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

CanvasAdPresenter::~CanvasAdPresenter() {
    hideAd();
    if (auto* b = m_banner.get()) b->destroy();
}

namespace {

std::string filled(std::string text, const std::string& value) {
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The house ad's picture: a dawn sky over the sea, the sun, and the little craft leaping out
// of the water with its spray.
void drawHouseArt(sd::Draw& d, sd::Vec2 size) {
    const sd::GradientStop sky[] = {{0.0f, art::kHighSkyBottom}, {0.55f, art::kLowSkyTop}, {1.0f, art::kAdSkyLow}};
    float w = size.x, h = size.y, sea = -h * 0.18f;
    d.roundedRect({0, 0}, size, 36, art::kShallowWater);
    d.verticalGradient({0, (sea + h * 0.5f) * 0.5f}, {w, h * 0.5f - sea}, sky, 3);
    d.circle({w * 0.26f, sea + h * 0.07f}, h * 0.1f, art::kAdSun);
    d.rect({0, (sea - h * 0.5f) * 0.5f}, {w, sea + h * 0.5f}, art::kSurfaceWater);
    d.line({-w * 0.5f, sea}, {w * 0.5f, sea}, 6, art::kWaveCrest);
    sd::Vec2 craft{-w * 0.08f, sea + h * 0.2f};
    for (int i = 0; i < 9; ++i)
        d.circle({craft.x - 100 - float(i) * 20, craft.y - 60 - float(i) * 22}, 13 - float(i), sd::Color::white());
    sd::Affine saved = d.transform();
    d.setTransform(saved * sd::Affine::trs(craft, 28, {1, 1}));
    d.ellipse({0, 0}, {120, 44}, art::kGold);
    d.rect({-10, 40}, {50, 30}, art::kGoldRim);
    d.triangle({-110, 0}, {-150, 40}, {-150, -40}, art::kGoldRim);
    for (int i = 0; i < 3; ++i) d.circle({-30 + float(i) * 38, 4}, 11, art::kWaveCrest);
    d.setTransform(saved);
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
    hideAd();
    sd::SceneObject* root = m_canvas->createRoot("VaroshAd");
    if (!root) return;
    m_ad = root;
    m_onClose = std::move(onClosePressed);
    m_length = spec.seconds;
    m_shownSecond = -1;
    bool rewarded = spec.format == AdFormat::Rewarded;
    m_rewarded = rewarded;

    ui::blocker(*root, art::kDeepWater);
    sd::Vec2 centre = sd::Canvas::referenceResolution() * 0.5f;
    sd::SceneObject& screen = *ui::child(*root, "Screen", centre);
    ui::text(screen, "Kind", tr(rewarded ? "UI.RewardedVideo" : "UI.Advertisement"), {-170, 860}, {600, 60}, 36, true,
             art::kGold);
    sd::UIImage* art = ui::image(screen, "Art", {0, 250}, {960, 1080}, sd::Color::white());
    art->shape = sd::ImageShape::Custom;
    art->art = drawHouseArt;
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
                                       if (m_onClose) m_onClose();
                                   });
    sd::UIImage* cross = close->getComponent<sd::UIImage>();
    cross->shape = sd::ImageShape::Custom;
    cross->edgeDepth = 0;
    cross->art = drawCloseCross;
    m_close = &close->object();
    m_closable = rewarded;
    m_close->setActive(m_closable);
    updateAd(spec.seconds, m_closable);
}

void CanvasAdPresenter::updateAd(float secondsLeft, bool closable) {
    if (!m_ad.get()) return;
    if (auto* bar = m_progress.get()) bar->setFillAmount(m_length > 0 ? 1.0f - secondsLeft / m_length : 1.0f);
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

void CanvasAdPresenter::hideAd() {
    m_onClose = nullptr;
    if (auto* root = m_ad.get()) root->destroy();
    m_ad.reset();
}

void CanvasAdPresenter::setBannerVisible(bool visible) {
    sd::SceneObject* banner = m_banner.get();
    if (visible == (banner != nullptr)) return;
    if (!visible) {
        banner->destroy();
        m_banner.reset();
        return;
    }
    banner = m_canvas->createRoot("VaroshBanner");
    if (!banner) return;
    float width = sd::Canvas::referenceResolution().x;
    sd::UIImage* bar = ui::image(*banner, "Bar", {width * 0.5f, kBannerHeight * 0.5f}, {width, kBannerHeight},
                                 art::kInk.withAlpha(0.96f));
    bar->shape = sd::ImageShape::Rect;
    bar->raycastTarget = false; // the game's controls beneath stay usable
    ui::text(bar->object(), "Tag", tr("UI.AdTag"), {-width * 0.5f + 120, 0}, {200, 50}, 28, true, art::kGold);
    ui::text(bar->object(), "Line", tr("UI.Sponsored"), {40, 0}, {860, 60}, 36, false,
             sd::Color::white());
    m_banner = banner;
}

std::string CanvasAdPresenter::countdownText() const {
    auto* t = m_countdown.get();
    return t ? t->text() : std::string();
}
