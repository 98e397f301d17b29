/*
 * Builds a bare engine, which has counted no frames yet.
 */
#include "engine/core/core.hpp"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { sd::Engine e; EXPECT_EQ(e.frameCount(), 0u); }
