// Next along the trip: a row that says kNextInTrip leads to the next row with a level,
// the last activity to the trip's end, so a new activity joins the trip by its row.
#include "shell/scene_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SceneRegistry : public ::testing::Test {
  protected:
    void SetUp() override { saved_ = sceneRows(); }
    void TearDown() override { registerScenes(saved_, "MainMenu"); }

  private:
    std::span<const SceneRow> saved_;
};

TEST_F(SceneRegistry, NextInTripLeadsToTheNextActivityAndFromTheLastToTheEnd) {
    const std::vector<SceneRow> table = {
        {.scene = "Menu", .factory = nullptr, .nextTarget = kNextInTrip},
        {.scene = "Story", .factory = nullptr, .nextTarget = "Menu"},
        {.scene = "First", .factory = nullptr, .level = 1, .nextTarget = kNextInTrip},
        {.scene = "Photo", .factory = nullptr},
        {.scene = "Second", .factory = nullptr, .level = 2, .nextTarget = kNextInTrip},
        {.scene = "Third", .factory = nullptr, .level = 3, .nextTarget = kNextInTrip},
    };
    registerScenes(table, "End");
    EXPECT_STREQ(nextTargetOf(table[0]), "First") << "a menu leads to the first activity";
    EXPECT_STREQ(nextTargetOf(table[1]), "Menu") << "a target of its own stays";
    EXPECT_STREQ(nextTargetOf(table[2]), "Second") << "rows without a level are passed";
    EXPECT_STREQ(nextTargetOf(table[4]), "Third");
    EXPECT_STREQ(nextTargetOf(table[5]), "End");
    EXPECT_EQ(nextTargetOf(table[3]), nullptr) << "no Next at all";

    const SceneRow stray{.scene = "Stray", .factory = nullptr, .nextTarget = kNextInTrip};
    EXPECT_EQ(nextTargetOf(stray), nullptr) << "a row of no table leads nowhere";
}

}  // namespace
