#include "gameplay/world/cloud_field.hpp"

#include <gtest/gtest.h>

#include <cmath>

// A panel's clouds stay inside it (the panels leapfrog side by side: a cloud past an edge would
// be cut where two panels meet), thin out toward space, and are the same every play.
TEST(CloudField, CloudsStayInsideTheirPanelAndThinOutUpward) {
    const sd::Vec2 area{26, 140}, cloudSize{6.5f, 2.4f};
    CloudField field = CloudField::scatter(29, 1, 40, area, cloudSize, sd::Color::white());
    ASSERT_EQ(field.clouds.size(), 40u);
    int lowerHalf = 0;
    for (const CloudField::Cloud& c : field.clouds) {
        EXPECT_LE(std::abs(c.at.x) + cloudSize.x * 0.5f, area.x * 0.5f) << c.at.x;
        EXPECT_GE(c.at.y, -area.y * 0.5f);
        EXPECT_LE(c.at.y, area.y * 0.5f);
        EXPECT_GE(c.size.x, cloudSize.x * 0.7f - 1e-4f);
        EXPECT_LE(c.size.x, cloudSize.x * 1.3f + 1e-4f);
        lowerHalf += c.at.y < 0;
    }
    EXPECT_GT(lowerHalf, 40 * 6 / 10) << "more clouds low than toward space";

    CloudField again = CloudField::scatter(29, 1, 40, area, cloudSize, sd::Color::white());
    CloudField other = CloudField::scatter(29, 0, 40, area, cloudSize, sd::Color::white());
    EXPECT_EQ(again.clouds.front().at, field.clouds.front().at);
    EXPECT_NE(other.clouds.front().at, field.clouds.front().at) << "each panel has its own clouds";
}
