/*
 * Opens real system libraries to check that the loader tries names in order, hands the opened one
 * to a callback that fills function pointers, and reports a failure in one warning carrying the
 * text given first.
 */
#include "engine/core/log.hpp"
#include "engine/core/shared_library.hpp"

#include <gtest/gtest.h>

using namespace sd;

TEST(SharedLibrary, BindsFunctionsOfTheFirstNameThatOpens) {
    SharedLibrary maths("no maths", {"libsplashdown-no-such-library.so.9", "libm.so.6"});
    double (*cosine)(double) = nullptr;
    int binds = 0;
    auto bind = [&](SharedLibrary& l) {
        ++binds;
        return l.bind(cosine, "cos");
    };
    ASSERT_TRUE(maths.load(bind));
    EXPECT_EQ(maths.openedName(), "libm.so.6");
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(maths.load(bind)); // once: the first answer stands
    EXPECT_EQ(binds, 1);
}

TEST(SharedLibrary, AMissingLibraryOrFunctionIsOneWarningAndAFalseAnswer) {
    LogCapture log;
    SharedLibrary missing("the game runs silent", {"libsplashdown-no-such-library.so.9"});
    int binds = 0;
    EXPECT_FALSE(missing.load([&](SharedLibrary&) { return ++binds > 0; }));
    // The failure is remembered like a success: the second call neither runs the callback nor logs
    // again.
    EXPECT_FALSE(missing.load([&](SharedLibrary&) { return ++binds > 0; }));
    EXPECT_EQ(binds, 0) << "nothing to bind without the library";
    EXPECT_EQ(log.count("cannot load libsplashdown-no-such-library.so.9"), 1);
    EXPECT_EQ(log.count("the game runs silent"), 1);

    SharedLibrary maths("no maths", {"libm.so.6"});
    void (*absent)() = nullptr;
    // The library opens but the lookup fails: the pointer stays null and the answer is false.
    EXPECT_FALSE(maths.load([&](SharedLibrary& l) { return l.bind(absent, "splashdown_no_such_function"); }));
    EXPECT_EQ(absent, nullptr);
    EXPECT_EQ(log.count("libm.so.6 has no splashdown_no_such_function; no maths"), 1);
}
