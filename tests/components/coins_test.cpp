// The coin basket: stored values at set-up, the total on the bar, the flying coin
// with its sound, both pop-ups with their shifts and times, and what the three
// coin places show for totals they cannot hold.
#include "components/coins.h"

#include <gtest/gtest.h>

#include "engine/core/label.h"
#include "engine/core/sprite.h"
#include "tests/support/game_fixture.h"

namespace {

// Checks the coin basket by its visible state, the settings it stores and the audio log. Coins
// takes its total and level from the settings when it is created, so a test stores its values
// first, then calls addCoins, then triggers a payment or a pop-up. Time moves only through
// frames(), at 30 frames a second, and the expected frame counts are worked out from the lengths
// of the animations. The parameterised suites below reuse this fixture for the digits and shifts
// of the two pop-ups.
class CoinsTest : public test::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        eng::settings().setInt("totalCoins", 20);
        eng::settings().setInt("currentLevel", 0);
    }
    Coins* addCoins() {
        auto c = Coins::createCoins();
        EXPECT_NE(c, nullptr);
        // The scene takes ownership on the next line, so the raw pointer stays good for as long as
        // the scene keeps the node.
        Coins* raw = c.get();
        scene->addChild(std::move(c), 12);
        return raw;
    }
    static float x(eng::Sprite* s) { return s->positionX(); }
};

TEST_F(CoinsTest, FirstActivityShowsTheLaunchTotalAndAnAbsentKeyReadsAs20) {
    Coins* coins = addCoins();
    EXPECT_EQ(coins->totalLabel()->string(), "20");
    EXPECT_EQ(coins->getSceneCoins(), 0);

    // A value of another type reads as absent.
    eng::settings().setBool("totalCoins", true);
    Coins* fresh = addCoins();
    EXPECT_EQ(fresh->getTotalCoins(), 20);
    // The default of -1 tells a stored 20 from an absent key: set-up has replaced the bool with
    // the number.
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 20);
}

// The stored -5 is taken as 0 and set-up moves on to level 1, which it also stores. Setting level
// 1 again leaves the stored value alone.
TEST_F(CoinsTest, NegativeStoredLevelCountsAsZero) {
    eng::settings().setInt("currentLevel", -5);
    Coins* coins = addCoins();
    EXPECT_EQ(coins->getCurrentLevel(), 1);
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 1);
    coins->setLevel(1);
    EXPECT_EQ(eng::settings().getInt("currentLevel", -1), 1);
}

// Both setters clamp at 0, and the total's clamped value reaches the label and the settings too,
// not just the getter.
TEST_F(CoinsTest, CountersNeverGoBelowZero) {
    Coins* coins = addCoins();
    coins->setTotalCoins(-7);
    coins->setSceneCoins(-3);
    EXPECT_EQ(coins->getTotalCoins(), 0);
    EXPECT_EQ(coins->getSceneCoins(), 0);
    EXPECT_EQ(coins->totalLabel()->string(), "0");
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 0);
}

// The total is booked before the flight: 95 + 10 = 105 is on the label and in the settings before
// a single frame has run. The flight is only for show.
TEST_F(CoinsTest, PaidCoinsShowAtOnceThenACoinFliesIntoTheBasket) {
    eng::settings().setInt("totalCoins", 95);
    Coins* coins = addCoins();
    // The flight ends at this point, so it is set before the coins are paid.
    coins->setBucketPosition({434, 900});
    coins->updateCoins(10);
    EXPECT_EQ(coins->totalLabel()->string(), "105");
    EXPECT_EQ(eng::settings().getInt("totalCoins", -1), 105);
    EXPECT_EQ(coins->getSceneCoins(), 10);

    const auto& log = eng::audio().log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().kind, "effect");
    EXPECT_EQ(log.back().path, "coins/sounds/coins.mp3");
    // The id of this one playback, compared below with the id that gets stopped.
    const int id = log.back().id;

    // The flying coin is the child added last, so it is found at the back of the list.
    auto* coin = dynamic_cast<eng::Sprite*>(coins->children().back().get());
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->rotation(), 90);
    EXPECT_FLOAT_EQ(coin->scale(), 0.7f);
    EXPECT_EQ(coin->position(), eng::Vec2(320, 480));

    frames(48);  // 1.6 s: fade-in and flight over, fading out
    EXPECT_NEAR(coin->positionX(), 434, 1e-3);
    EXPECT_NEAR(coin->positionY(), 900, 1e-3);
    // The whole log is searched, so a sound stopped at any moment up to now would fail.
    for (const auto& e : eng::audio().log()) EXPECT_NE(e.kind, "stop_effect");
    frames(9);  // 1.9 s: the flight's sound is stopped by its own id
    EXPECT_EQ(coin->opacity(), 0);
    EXPECT_EQ(eng::audio().log().back().kind, "stop_effect");
    EXPECT_EQ(eng::audio().log().back().id, id);
    EXPECT_EQ(coin->numberOfRunningActions(), 0u);
}

// A total of 45 fills places 0 and 1 and leaves the third empty, so both digits move 30 to the
// right while the pop-up shows.
TEST_F(CoinsTest, TwoDigitScoreShowsShiftedAndReturnsAfterTheFadeOutBegins) {
    eng::settings().setInt("totalCoins", 45);
    Coins* coins = addCoins();
    eng::Sprite* four = coins->coinDigit(0, 4);
    eng::Sprite* five = coins->coinDigit(1, 5);
    // The home positions come from the places, not from the sprites, whose x changes during the
    // pop-up.
    const float home4 = coins->coinPlace(0).x, home5 = coins->coinPlace(1).x;
    coins->showScore();
    EXPECT_FLOAT_EQ(x(four), home4 + 30);
    EXPECT_FLOAT_EQ(x(five), home5 + 30);
    frames(13);  // 0.4 s; the texts start one frame after the panel
    EXPECT_EQ(four->opacity(), 255);
    EXPECT_EQ(five->opacity(), 255);
    EXPECT_EQ(coins->congratsCaption()->opacity(), 255);
    EXPECT_EQ(coins->youEarnCaption()->opacity(), 255);
    EXPECT_FLOAT_EQ(coins->popup()->scale(), 1.0f);
    // Ten sprites share a place, one per digit, so an empty place means that all ten are hidden.
    for (int d = 0; d < 10; ++d) EXPECT_EQ(coins->coinDigit(2, d)->opacity(), 0);

    // 13 + 112 = 125 frames, the last one with the shift. Frame 126 takes it back, when the digits
    // have already faded to 0, so the jump is not seen.
    frames(112);  // 4.17 s: the fade-out began at 3.9 s
    EXPECT_FLOAT_EQ(x(four), home4 + 30);
    frames(1);  // 4.2 s
    EXPECT_FLOAT_EQ(x(four), home4);
    EXPECT_FLOAT_EQ(x(five), home5);
    EXPECT_EQ(four->opacity(), 0);
}

// One level with the digits expected for it and how far the caption and the digits move from their
// home positions.
struct LevelCase {
    int level;
    int first, second;  // digits; second -1 for one digit
    float captionShift, digitShift;
};

class LevelPopup : public CoinsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelPopup, DigitsAndShifts) {
    const LevelCase c = GetParam();
    Coins* coins = addCoins();
    coins->setLevel(c.level);
    // Read before levelCompleted, which moves the caption at once.
    const float captionHome = coins->levelCaption()->positionX();
    eng::Sprite* first = coins->levelDigit(0, c.first);
    eng::Sprite* second = c.second >= 0 ? coins->levelDigit(1, c.second) : nullptr;
    coins->levelCompleted();
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome + c.captionShift);
    EXPECT_FLOAT_EQ(x(first), coins->levelPlace(0).x + c.digitShift);
    frames(13);
    EXPECT_EQ(first->opacity(), 255);
    if (second) {
        EXPECT_EQ(second->opacity(), 255);
    }
    EXPECT_EQ(coins->levelCaption()->opacity(), 255);
    EXPECT_EQ(coins->completeCaption()->opacity(), 255);
    // The spoken sound is named after the level, for example coins/sounds/8.mp3.
    const std::string sound = "coins/sounds/" + std::to_string(c.level) + ".mp3";
    EXPECT_EQ(effectsPlayed().back(), sound);

    // With the 13 frames above this makes 132, or 4.4 s: 105 reach just past the start of the
    // fade-out at frame 117, 12 cover the 0.4 s, and 2 are to spare.
    frames(105 + 12 + 2);  // fade-out from 3.9 s, the shift undone 0.4 s later
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome);
    EXPECT_FLOAT_EQ(x(first), coins->levelPlace(0).x);
    EXPECT_EQ(first->opacity(), 0);
    if (second) {
        EXPECT_EQ(second->opacity(), 0);
    }
}

// Level 8 has one digit, so the caption moves by 10 and the digit by 20; level 10 fills both
// places and nothing moves.
INSTANTIATE_TEST_SUITE_P(Levels, LevelPopup,
                         ::testing::Values(LevelCase{8, 8, -1, 10, 20}, LevelCase{10, 1, 0, 0, 0}));

// Shifts are relative moves, so two pop-ups at once add up: 10 + 10 for the caption and 20 + 20
// for the digit. Each takes back only its own share, and both end at home.
TEST_F(CoinsTest, APopupStartedOverAnotherAddsItsShiftAndEachUndoesItsOwn) {
    Coins* coins = addCoins();
    coins->setLevel(8);
    const float captionHome = coins->levelCaption()->positionX();
    eng::Sprite* eight = coins->levelDigit(0, 8);
    const float digitHome = coins->levelPlace(0).x;
    coins->levelCompleted();
    frames(30);
    coins->levelCompleted();
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome + 20);
    EXPECT_FLOAT_EQ(x(eight), digitHome + 40);
    // The first undo falls 0.4 s after its fade-out began (3.9 s + 0.4 s, frame 129).
    frames(98);
    // 30 + 98 = 128 frames, one short of the first undo.
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome + 20);
    frames(1);
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome + 10);
    EXPECT_FLOAT_EQ(x(eight), digitHome + 20);
    // The second pop-up began 30 frames after the first, so its undo falls 30 frames later, at
    // frame 159.
    frames(30);
    EXPECT_FLOAT_EQ(coins->levelCaption()->positionX(), captionHome);
    EXPECT_FLOAT_EQ(x(eight), digitHome);
}

TEST_F(CoinsTest, DelayedScoreIsFullyHidden6Point2SecondsAfterTheCall) {
    Coins* coins = addCoins();
    coins->showScore(2.0f);
    // The argument delays the start: nothing shows through these 60 frames, 2 s, and the next
    // frame begins the fade-in.
    frames(60);
    EXPECT_EQ(coins->popup()->opacity(), 0);  // not started yet
    frames(1);
    EXPECT_GT(coins->popup()->opacity(), 0);
    frames(185);  // 6.2 s after the call
    EXPECT_EQ(coins->popup()->opacity(), 0);
    // The panel is left at 0.9; it stands at 1 only while shown.
    EXPECT_FLOAT_EQ(coins->popup()->scale(), 0.9f);
    EXPECT_EQ(coins->congratsCaption()->opacity(), 0);
    EXPECT_EQ(coins->coinDigit(0, 2)->opacity(), 0);
}

// Totals the three places cannot hold: 999 at most, one digit in the middle place.
struct ScoreCase {
    int total;
    int digits[3];  // per place, -1 = empty
    float shift;
};

class ScorePlaces : public CoinsTest, public ::testing::WithParamInterface<ScoreCase> {};

// Goes through all 30 digit sprites, so a stray second digit in a place fails as surely as a
// missing one.
TEST_P(ScorePlaces, ShownDigitsStayInsideTheThreePlaces) {
    const ScoreCase c = GetParam();
    eng::settings().setInt("totalCoins", c.total);
    Coins* coins = addCoins();
    coins->showScore();
    frames(13);
    for (int place = 0; place < 3; ++place) {
        for (int d = 0; d < 10; ++d) {
            eng::Sprite* s = coins->coinDigit(place, d);
            // An empty place holds -1, which equals no digit, so all its sprites are expected
            // hidden.
            const bool shown = c.digits[place] == d;
            EXPECT_EQ(s->opacity(), shown ? 255 : 0) << "place " << place << " digit " << d;
            if (shown) {
                EXPECT_FLOAT_EQ(x(s), coins->coinPlace(place).x + c.shift);
            }
        }
    }
    // Only the pop-up is capped: for 1234 it shows 999, while the bar keeps the full number.
    EXPECT_EQ(coins->totalLabel()->string(), std::to_string(c.total));
}

// A single digit sits in the middle place and needs no shift. A total of 0 still shows its digit,
// and 105 keeps the 0 between the others.
INSTANTIATE_TEST_SUITE_P(Totals, ScorePlaces,
                         ::testing::Values(ScoreCase{1234, {9, 9, 9}, 0},
                                           ScoreCase{105, {1, 0, 5}, 0},
                                           ScoreCase{45, {4, 5, -1}, 30},
                                           ScoreCase{7, {-1, 7, -1}, 0},
                                           ScoreCase{0, {-1, 0, -1}, 0}));

}  // namespace
