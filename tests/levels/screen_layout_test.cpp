// The layout of every screen state in every language, read from the UI tree: no text runs out of
// its box or off the screen or shrinks past reading; nothing a player can press sits in the
// banner's band or under another panel; each popup is an opaque card over a dim; every text a
// player sees comes from the language's table (or is one of the few fixed words of the game);
// and a press through the letterbox of each output aspect lands on what it aims at.
#include "support/screen_states.hpp"

#include "levels/level_common.hpp"
#include "presentation/panel_intro.hpp"
#include "services/cross_promotion/canvas_card_presenter.hpp"

#include "engine/render/sdl_backend.hpp"
#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr float kSlack = 2;           // canvas pixels of rounding
constexpr float kSmallestText = 26;   // canvas pixels: 13 px on the 540 x 960 window
const sd::Color kDimColour = art::kDim;

// Words the game shows as they are in every language: its name, the publisher's, the timing
// grades and verdicts its rules spell out, the upgrade level badge and the video factors.
const std::vector<std::string> kFixedWords = {"Splashdown", "TARVEX", "INSANE!", "PERFECT!", "GREAT!", "GOOD!", "OK!",
                                              "MEH!", "Bad Dive", "MAX", "GO!", "[lvl", "x2", "x3"};

struct Seen {
    sd::UIElement* element;
    sd::Affine affine;
};

std::vector<sd::Canvas*> canvases(sd::Engine& e) {
    std::vector<sd::Canvas*> out;
    for (sd::Scene* scene : {e.scene(), &e.persistentScene()})
        for (sd::Component* c : scene->orderedComponents())
            if (auto* canvas = dynamic_cast<sd::Canvas*>(c); canvas && canvas->object().activeInHierarchy())
                out.push_back(canvas);
    return out;
}

std::vector<Seen> visibleElements(sd::Engine& e) {
    std::vector<Seen> out;
    for (sd::Canvas* canvas : canvases(e))
        canvas->forEachElement([&](sd::UIElement& el, const sd::Affine& a) { out.push_back({&el, a}); });
    return out;
}

bool under(const sd::SceneObject& o, const char* name) {
    for (const sd::SceneObject* p = &o; p; p = p->parent())
        if (p->name() == name) return true;
    return false;
}

// Under a popup still coming in: its sizes are on their way (the motion test judges that).
bool inMotion(const sd::SceneObject& o) {
    for (const sd::SceneObject* p = &o; p; p = p->parent())
        if (auto* intro = p->getComponent<PanelIntro>(); intro && !intro->settled()) return true;
    return false;
}

bool fullCanvas(const sd::UIElement& e) { return e.size.x >= sd::kCanvasWidth && e.size.y >= sd::kCanvasHeight; }

std::string path(const sd::SceneObject& o) {
    std::string out = o.name();
    for (const sd::SceneObject* p = o.parent(); p; p = p->parent()) out = p->name() + "/" + out;
    return out;
}

// The pieces of every text of a language (placeholders and line breaks split them).
std::vector<std::string> tablePieces(const std::string& lang) {
    std::ifstream in(std::string(SPLASHDOWN_SOURCE_DIR) + "/assets/lang/" + lang + ".json");
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> pieces;
    std::vector<const nlohmann::json*> todo{&table};
    while (!todo.empty()) {
        const nlohmann::json* j = todo.back();
        todo.pop_back();
        if (j->is_object())
            for (auto& [k, v] : j->items()) todo.push_back(&v);
        if (!j->is_string()) continue;
        std::string s = j->get<std::string>();
        size_t from = 0;
        while (from <= s.size()) {
            size_t cut = std::min(s.find('{', from), s.find('\n', from));
            std::string piece = s.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
            if (piece.size() >= 2) pieces.push_back(piece);
            if (cut == std::string::npos) break;
            from = s[cut] == '{' ? s.find('}', cut) + 1 : cut + 1;
        }
    }
    std::sort(pieces.begin(), pieces.end(), [](auto& a, auto& b) { return a.size() > b.size(); });
    return pieces;
}

// What is left of a text once the language's pieces and the fixed words are taken out.
std::string unexplained(std::string text, const std::vector<std::string>& pieces) {
    auto strip = [&](const std::string& piece) {
        for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece)) text.replace(at, piece.size(), " ");
    };
    for (const auto& p : pieces) strip(p);
    for (const auto& w : kFixedWords) strip(w);
    std::string letters;
    for (char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += c;
    return letters;
}

class ScreenLayout : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        s_backend = sd::SdlBackend::offscreen(int(sd::kCanvasWidth), int(sd::kCanvasHeight));
        if (s_backend) s_draw = std::make_unique<sd::Draw>(*s_backend);
    }
    static void TearDownTestSuite() {
        s_draw.reset();
        s_backend.reset();
    }

    void checkTexts(const std::vector<Seen>& seen, const std::vector<std::string>& pieces) {
        for (const Seen& s : seen) {
            auto* t = dynamic_cast<sd::UIText*>(s.element);
            if (!t || t->text().empty() || t->color().a < 0.05f) continue;
            const sd::SceneObject& o = t->object();
            SCOPED_TRACE(path(o) + " \"" + t->text() + "\"");
            if (inMotion(o)) continue;
            EXPECT_EQ(t->text().find("KEY NOT FOUND"), std::string::npos);
            if (!under(o, CanvasCardPresenter::kCardName)) { // another game's card speaks for that game
                EXPECT_EQ(unexplained(t->text(), pieces), "") << "a text outside the language's table";
            }

            sd::Rect box = t->localRect();
            sd::TextStyle style = t->style;
            if (t->wrap) style.wrapWidth = box.w;
            sd::Vec2 m = s_draw->measureText(t->text(), style);
            float fit = t->shrinkToFit && m.x > box.w ? box.w / m.x : 1.0f;
            m = m * fit;
            float onCanvas = style.size * fit * s.affine.uniformScale();
            EXPECT_GE(onCanvas, kSmallestText) << "drawn too small to read";
            EXPECT_LE(m.x, box.w + kSlack) << "wider than its box";
            EXPECT_LE(m.y, box.h * 1.2f + kSlack) << "taller than its box";
            float left = style.align == sd::TextAlign::Left    ? box.x
                         : style.align == sd::TextAlign::Right ? box.x + box.w - m.x
                                                               : box.x + (box.w - m.x) / 2;
            sd::Rect drawn = sd::boundsOf(s.affine, {left, box.y + (box.h - m.y) / 2, m.x, m.y});
            bool away = drawn.x >= sd::kCanvasWidth || drawn.x + drawn.w <= 0 || drawn.y >= sd::kCanvasHeight ||
                        drawn.y + drawn.h <= 0;
            if (away) continue; // parked off screen until it slides in
            EXPECT_TRUE(drawn.x >= -kSlack && drawn.y >= -kSlack && drawn.x + drawn.w <= sd::kCanvasWidth + kSlack &&
                        drawn.y + drawn.h <= sd::kCanvasHeight + kSlack)
                << "off the screen at " << drawn.x << "," << drawn.y << " " << drawn.w << "x" << drawn.h;
        }
    }

    void checkPressables(PlayHarness& h, const ScreenState& state, const std::vector<Seen>& seen) {
        auto popupOf = [&](const sd::SceneObject& o) -> std::string {
            for (const auto& name : state.popups)
                if (under(o, name.c_str())) return name;
            return "";
        };
        for (const Seen& s : seen) {
            sd::SceneObject& o = s.element->object();
            auto* button = o.getComponent<sd::Selectable>();
            if (!button || !button->interactable() || !s.element->raycastTarget) continue;
            if (o.getComponent<sd::UIElement>() != s.element) continue;
            SCOPED_TRACE(path(o));
            sd::Rect r = sd::boundsOf(s.affine, s.element->localRect());
            EXPECT_GE(r.y, lvl::kBannerBand - kSlack) << "in the banner's band";
            // Behind a popup's dim is by design; under anything else is not.
            sd::UIElement* hit = sd::UIRaycast::hit(h.engine(), r.centre());
            if (hit && fullCanvas(*hit)) continue;
            if (hit && !popupOf(hit->object()).empty() && popupOf(hit->object()) != popupOf(o)) continue;
            EXPECT_EQ(sd::UIRaycast::selectableAt(h.engine(), r.centre()), button)
                << "covered by " << (hit ? path(hit->object()) : std::string("nothing"));
            for (const ScreenAspect& aspect : screenAspects()) {
                sd::Viewport v = sd::Viewport::fit(float(aspect.width), float(aspect.height));
                sd::Vec2 back = v.outputToCanvas(v.canvasToOutput(r.centre()));
                EXPECT_EQ(sd::UIRaycast::selectableAt(h.engine(), back), button) << "through the " << aspect.name;
            }
        }
    }

    void checkPopups(PlayHarness& h, const ScreenState& state) {
        for (const std::string& name : state.popups) {
            SCOPED_TRACE(name);
            sd::SceneObject* popup = h.engine().find(name);
            ASSERT_NE(popup, nullptr) << "the popup is not up";
            bool dimmed = false, carded = false;
            std::vector<sd::SceneObject*> layers = popup->children();
            for (sd::SceneObject* child : popup->children()) // a card may sit one level down
                for (sd::SceneObject* grandchild : child->children()) layers.push_back(grandchild);
            for (sd::SceneObject* child : layers) {
                if (!child->activeSelf()) continue;
                auto* image = child->getComponent<sd::UIImage>();
                if (!image) continue;
                sd::Color c = image->color();
                if (fullCanvas(*image)) {
                    bool house = c.a > 0.99f; // an advert covers the game completely
                    bool dim = std::abs(c.r - kDimColour.r) < 0.02f && std::abs(c.g - kDimColour.g) < 0.02f &&
                               std::abs(c.b - kDimColour.b) < 0.02f && c.a >= 0.5f - 1e-3f;
                    dimmed = dimmed || house || dim;
                    continue;
                }
                if (image->shadow && image->size.x >= 400 && image->size.y >= 300) {
                    carded = true;
                    EXPECT_GE(c.a, 0.999f) << child->name() << " lets the game show through";
                }
            }
            EXPECT_TRUE(dimmed) << "no dim of #0B1E3F at half or more behind it";
            EXPECT_TRUE(carded) << "no card";
        }
    }

    static std::unique_ptr<sd::SdlBackend> s_backend;
    static std::unique_ptr<sd::Draw> s_draw;
};

std::unique_ptr<sd::SdlBackend> ScreenLayout::s_backend;
std::unique_ptr<sd::Draw> ScreenLayout::s_draw;

std::vector<std::string> stateNames() {
    std::vector<std::string> out;
    for (const auto& s : screenStates()) out.push_back(s.name);
    return out;
}

} // namespace

TEST_P(ScreenLayout, HoldsInEveryLanguage) {
    ASSERT_TRUE(s_draw) << "no offscreen renderer to measure texts with";
    const ScreenState* state = findScreenState(GetParam());
    ASSERT_NE(state, nullptr);
    for (const std::string& lang : shippedLanguages()) {
        SCOPED_TRACE(lang);
        std::string error;
        auto h = openScreenState(*state, lang, error);
        ASSERT_TRUE(h) << error;
        std::vector<Seen> seen = visibleElements(h->engine());
        ASSERT_FALSE(seen.empty());
        checkTexts(seen, tablePieces(lang));
        checkPressables(*h, *state, seen);
        checkPopups(*h, *state);
    }
}

INSTANTIATE_TEST_SUITE_P(States, ScreenLayout, ::testing::ValuesIn(stateNames()),
                         [](const auto& info) { return info.param; });
