// The parental gate in-process: the window's task (the right number passes, a wrong one
// or the back key fails, every link waits its turn) and the number words it asks with.
#include "host/parental_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/application.h"

namespace {

using Outcome = eng::LinkGateOutcome;

struct GateTest : ::testing::Test {
    host::ParentalGate gate{host::GateMode::Ask};
    std::vector<Outcome> outcomes;
    void ask() {
        gate.install();
        eng::application().openUrl("https://example.org/");  // launching is off in tests
    }
    // A tap on the choice showing `number` (or on "cancel" for -1).
    void tapOn(int number) {
        const auto& c = gate.choices();
        int index = number < 0
                        ? host::ParentalGate::kChoices
                        : static_cast<int>(std::find(c.begin(), c.end(), number) - c.begin());
        eng::Rect box = host::ParentalGate::buttonBox(index);
        eng::Vec2 at{box.midX(), box.midY()};
        gate.touch(eng::TouchPhase::Began, at);
        gate.touch(eng::TouchPhase::Ended, at);
    }
    void SetUp() override {
        gate.setAnswerObserver([this](bool passed) {
            outcomes.push_back(passed ? Outcome::Passed : Outcome::Failed);
        });
    }
};

TEST_F(GateTest, TheNumberAskedForPassesAnyOtherChoiceFails) {
    ask();
    ASSERT_TRUE(gate.takesTouches());
    ASSERT_EQ(gate.choices().size(), static_cast<size_t>(host::ParentalGate::kChoices));
    int wrong = gate.choices()[0] == gate.asked() ? gate.choices()[1] : gate.choices()[0];
    tapOn(wrong);
    ask();
    tapOn(gate.asked());
    ask();
    gate.backKey();
    ask();
    tapOn(-1);
    EXPECT_FALSE(gate.takesTouches());
    EXPECT_EQ(outcomes, (std::vector<Outcome>{Outcome::Failed, Outcome::Passed, Outcome::Failed,
                                              Outcome::Failed}));
}

TEST_F(GateTest, LinksWaitTheirTurnAndScriptModeIgnoresTouches) {
    host::ParentalGate scripted{host::GateMode::Script};
    scripted.install();
    eng::application().openUrl("https://example.org/a");
    eng::application().openUrl("https://example.org/b");
    const eng::Rect box = host::ParentalGate::buttonBox(0);
    scripted.touch(eng::TouchPhase::Ended, {box.midX(), box.midY()});
    EXPECT_TRUE(scripted.takesTouches());
    EXPECT_TRUE(scripted.answer(true));
    EXPECT_TRUE(scripted.takesTouches());  // the second link's task
    EXPECT_TRUE(scripted.answer(false));
    EXPECT_FALSE(scripted.answer(true));  // none left
}

TEST(NumberInWords, TwoDigitNumbers) {
    EXPECT_EQ(host::numberInWords(11), "eleven");
    EXPECT_EQ(host::numberInWords(40), "forty");
    EXPECT_EQ(host::numberInWords(73), "seventy-three");
    EXPECT_EQ(host::numberInWords(99), "ninety-nine");
}

}  // namespace
