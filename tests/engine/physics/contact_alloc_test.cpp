// The first contact of a world's life comes in the middle of a play: it allocates nothing.
#include "physics_fixture.hpp"

#include "bench/alloc_counter.hpp"

using namespace sd;
using physics_test::ContactProbe;
using physics_test::PhysicsTest;

TEST_F(PhysicsTest, TheFirstContactsAllocateNothing) {
    Rigidbody2D* ball = body("ball", {0, 3});
    auto* probe = ball->object().addComponent<ContactProbe>();
    box("floor", {0, 0}, {4, 1});
    box("gate", {0, 1.5f}, {4, 0.2f}, true);
    steps(5); // the bodies made, the first frames' buffers grown
    const long before = bench::allocations();
    steps(90);
    EXPECT_EQ(bench::allocations() - before, 0);
    EXPECT_EQ(probe->triggers, 1);
    EXPECT_EQ(probe->collisions, 1);
}
