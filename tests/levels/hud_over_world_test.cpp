// The HUD stays above the world: with the record line and drones right behind the timer and the
// altitude readouts, the plates they stand on keep the world to a faint shade, where without the
// plates the same world objects change the picture plainly.
#include "support/screen_states.hpp"
#include "support/screenshots.hpp"

#include "gameplay/world/spawnable_object.hpp"

#include "engine/ui/ui.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The world objects the state brings behind the HUD, switched off and on again.
void showWorldObjects(PlayHarness& h, bool on) {
    for (const char* name : {"RecordLine", "CurrentLine"})
        if (sd::SceneObject* o = h.find(name)) o->setActive(on);
    for (sd::Component* c : h.engine().scene()->orderedComponents())
        if (auto* spawn = dynamic_cast<SpawnableObject*>(c); spawn && spawn->isDestructible) spawn->object().setActive(on);
}

} // namespace

TEST(HudOverWorld, DronesAndTheRecordLineStayBeneathTheReadouts) {
    FramePicture picture;
    ASSERT_TRUE(picture.ready()) << "no offscreen renderer";
    std::string error;
    auto h = openScreenState(*findScreenState("world_under_hud"), "en", error);
    ASSERT_TRUE(h) << error;
    for (const char* name : {"TimerPlate", "AltitudePlate"}) {
        SCOPED_TRACE(name);
        sd::SceneObject* plate = h->find(name);
        ASSERT_NE(plate, nullptr);
        sd::Rect r = *sd::uiScreenRect(*plate);
        r = {r.x + 20, r.y + 20, r.w - 40, r.h - 40}; // inside the rounded corners
        auto read = [&] { return picture.pixels(*h, r.x, r.y, r.w, r.h); };
        std::vector<uint32_t> with = read();
        showWorldObjects(*h, false);
        std::vector<uint32_t> without = read();
        plate->setActive(false);
        std::vector<uint32_t> bareWithout = read();
        showWorldObjects(*h, true);
        std::vector<uint32_t> bareWith = read();
        plate->setActive(true);

        PixelDifference bare = difference(bareWith, bareWithout), under = difference(with, without);
        ASSERT_GT(bare.most, 100) << "the state brings nothing behind the readouts";
        EXPECT_LT(under.most, 60) << "the world writes over the readouts";
        EXPECT_LT(under.mean, bare.mean * 0.3f);
    }
}
