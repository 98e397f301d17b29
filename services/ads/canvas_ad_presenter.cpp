#include "services/ads/canvas_ad_presenter.hpp"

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

void CanvasAdPresenter::showAd(const AdScreenSpec& spec, std::function<void()> onClosePressed) {
    hideAd();
    sd::SceneObject* root = m_canvas->createRoot("VaroshAd");
    if (!root) return;
    m_ad = root;
    m_onClose = std::move(onClosePressed);
    m_length = spec.seconds;
    m_shownSecond = -1;
    bool rewarded = spec.format == AdFormat::Rewarded;

    ui::blocker(*root, ui::kDeepWater);
    sd::Vec2 centre = sd::Canvas::referenceResolution() * 0.5f;
    sd::SceneObject& screen = *ui::child(*root, "Screen", centre);
    ui::text(screen, "Kind", rewarded ? "Rewarded video" : "Advertisement", {0, 780}, {900, 70}, 40, false,
             ui::kGold);
    sd::UIImage* art = ui::image(screen, "Art", {0, 160}, {900, 900}, ui::kSurface);
    art->shadow = true;
    ui::text(art->object(), "Sponsor", "Sponsored by " + spec.network, {0, 330}, {820, 80}, 48, true,
             sd::Color::white());
    ui::text(art->object(), "Pitch", "Dive deeper. Fly higher.", {0, 0}, {820, 200}, 64, true, sd::Color::white());
    m_countdown = ui::text(screen, "Countdown", "", {0, -480}, {600, 160}, 140, true, sd::Color::white());
    ui::image(screen, "Track", {0, -620}, {900, 24}, sd::Color::hex(0xFFFFFF, 0.25f))->cornerRadius = 12;
    sd::UIImage* bar = ui::image(screen, "Progress", {0, -620}, {900, 24}, ui::kGold);
    bar->cornerRadius = 12;
    bar->fillMethod = sd::FillMethod::Horizontal;
    bar->fillOrigin = sd::FillOrigin::Left;
    bar->setFillAmount(0);
    m_progress = bar;
    if (rewarded) ui::text(screen, "Hint", "Watch to the end for your reward", {0, -720}, {900, 60}, 32, false,
                           sd::Color::hex(0xFFFFFF, 0.8f));

    sd::Button* close = ui::button(screen, "VaroshAdClose", "X", {440, 860}, {120, 120}, sd::Color::hex(0xFFFFFF, 0.9f),
                                   ui::kInk, [this] {
                                       if (m_onClose) m_onClose();
                                   });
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
                                 sd::Color::hex(0x1B2440, 0.96f));
    bar->shape = sd::ImageShape::Rect;
    bar->raycastTarget = false; // the game's controls beneath stay usable
    ui::text(bar->object(), "Tag", tr("UI.AdTag"), {-width * 0.5f + 120, 0}, {200, 50}, 28, true, ui::kGold);
    ui::text(bar->object(), "Line", tr("UI.Sponsored"), {40, 0}, {860, 60}, 36, false,
             sd::Color::white());
    m_banner = banner;
}

std::string CanvasAdPresenter::countdownText() const {
    auto* t = m_countdown.get();
    return t ? t->text() : std::string();
}
