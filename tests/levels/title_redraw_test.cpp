// The title redraws only what changed (the waves' crest, the bobbing craft, the sun's path, the
// pulsing start button, the drifting clouds): frame after frame, from the button's fade-in on,
// its pixels must be those of the same frame drawn whole.
#include "support/play_harness.hpp"
#include "support/screenshots.hpp"

#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <algorithm>

TEST(TitleRedraw, EveryFrameDrawnInPartShowsThePixelsOfTheFrameDrawnWhole) {
    HarnessOptions options;
    options.scene = 0;
    PlayHarness h(options);
    sd::Camera* camera = sd::Camera::main(h.engine());
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(camera->redrawsChangesOnly());
    // Each picture keeps its images and its last frame from one draw to the next, as a window does.
    FramePicture parts, whole;
    ASSERT_TRUE(parts.ready() && whole.ready());
    int drawnInPart = 0;
    for (int frame = 0; frame < 150; ++frame) {
        h.step();
        const std::vector<uint32_t> shown = parts.outputPixels(h, 0, 0, 540, 960);
        if (parts.lastChangedAreas() >= 0) ++drawnInPart;
        camera->setRedrawChangesOnly(false);
        const std::vector<uint32_t> expected = whole.outputPixels(h, 0, 0, 540, 960);
        camera->setRedrawChangesOnly(true);
        ASSERT_EQ(whole.lastChangedAreas(), -1);
        ASSERT_EQ(shown.size(), expected.size());
        auto differing = std::mismatch(shown.begin(), shown.end(), expected.begin());
        ASSERT_TRUE(differing.first == shown.end())
            << "frame " << frame << ": pixel " << (differing.first - shown.begin()) % 540 << ", "
            << (differing.first - shown.begin()) / 540 << " differs";
    }
    EXPECT_GT(drawnInPart, 120) << "the title drew most frames in part";
}
