// The idle voice lines: the wait is drawn once from lrand48 when the loop starts, and
// every line falls on the frame its wait ends, pass after pass.
#include "components/voice_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/components/probe_layer.h"
#include "tests/support/game_fixture.h"

namespace {

class VoiceLines : public test::GameTest, public ::testing::WithParamInterface<long> {};

// The seed's first draw decides the wait; the draws of the lines that follow do not
// change it.
TEST_P(VoiceLines, WaitDrawnOnceAndEveryLineOnItsFrame) {
    const long seed = GetParam();
    srand48(seed);
    const int waitSeconds = 3 + static_cast<int>(lrand48() % 2);
    srand48(seed);
    auto layer = test::ProbeLayer::create();
    scene->addChild(layer);
    startVoiceLines(*layer, "expression/b", 1, 2);
    const int period = waitSeconds * 30;  // frames
    for (int pass = 1; pass <= 4; ++pass) {
        frames(period - 1);
        EXPECT_EQ(effectsPlayed().size(), static_cast<size_t>(pass - 1)) << "pass " << pass;
        frames(1);
        ASSERT_EQ(effectsPlayed().size(), static_cast<size_t>(pass)) << "pass " << pass;
        const std::string line = effectsPlayed().back();
        EXPECT_TRUE(line == "expression/b1.mp3" || line == "expression/b2.mp3") << line;
    }
}

// Seeds whose first draw gives a wait of 3 s and of 4 s (the test checks which).
INSTANTIATE_TEST_SUITE_P(Seeds, VoiceLines, ::testing::Values(1L, 2L, 3L, 4L));

}  // namespace
