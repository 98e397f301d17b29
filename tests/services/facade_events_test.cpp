// GameSettingsUpdated: subscription order, repeated raises, and a list changed while it is raised.
#include "engine/core/log.hpp"
#include "services/varosh.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Records who was called, and in what order, as names in calls. Owners are told apart by address,
// so the values of a, b and c play no part.
struct EventsTest : ::testing::Test {
    BasicEventList event;
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0; // owners
    // The closure keeps the pointer, not a copy of the text, so pass string literals or something
    // else that outlives the event.
    BasicEventList::BasicEvent record(const char* name) {
        return [this, name] { calls.push_back(name); };
    }
};
} // namespace

TEST_F(EventsTest, TwoRaisesCallEveryoneTwiceInSubscriptionOrder) {
    // Subscribed as b, a, c so that a list sorted by name or by owner address would not pass
    // unnoticed.
    event.subscribe(&b, record("b"));
    event.subscribe(&a, record("a"));
    event.subscribe(&c, record("c"));
    event.raise();
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "c", "b", "a", "c"}));
}

TEST_F(EventsTest, UnsubscribedOwnersAreNoLongerCalled) {
    event.subscribe(&a, record("a"));
    event.subscribe(&b, record("b1"));
    event.subscribe(&b, record("b2"));
    // One call drops both of b's handlers, taking the count from three to one.
    event.unsubscribe(&b);
    event.unsubscribe(&c); // never subscribed: nothing happens
    event.raise();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    EXPECT_EQ(event.count(), 1u);
}

TEST_F(EventsTest, AHandlerMayUnsubscribeItselfOrALaterOneWhileRaised) {
    // `a` leaves, and destroys `c` (which leaves too) before c's turn.
    event.subscribe(&a, [this] {
        calls.push_back("a");
        event.unsubscribe(&a);
        event.unsubscribe(&c);
    });
    event.subscribe(&b, record("b"));
    event.subscribe(&c, record("c"));
    event.raise();
    // c was subscribed when the raise began but is skipped, so removal takes effect within the
    // running raise.
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(event.count(), 1u);
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(EventsTest, AHandlerSubscribedDuringARaiseWaitsForTheNextOne) {
    event.subscribe(&a, [this] {
        calls.push_back("a");
        // True only in the first raise. By the second the count is 2, so b is not subscribed
        // again.
        if (event.count() == 1) event.subscribe(&b, record("b"));
    });
    event.raise();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "b"}));
}

TEST_F(EventsTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    event.subscribe(&a, [] { throw std::runtime_error("bad cost list"); });
    event.subscribe(&b, record("b"));
    sd::LogCapture log;
    // The exception must stop inside raise(): b still runs after it, and the message ends up in
    // the log once.
    EXPECT_NO_THROW(event.raise());
    EXPECT_EQ(calls, std::vector<std::string>{"b"});
    EXPECT_EQ(log.count("bad cost list"), 1);
}

TEST_F(EventsTest, ClearDuringARaiseStopsTheRest) {
    event.subscribe(&a, [this] {
        calls.push_back("a");
        event.clear();
    });
    event.subscribe(&b, record("b"));
    event.raise();
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    // The handler that called clear() is gone too, not just the ones still waiting.
    EXPECT_EQ(event.count(), 0u);
}
