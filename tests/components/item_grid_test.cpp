// The item grid on a test layer with Makeup's parameters: paging ring, category
// switch, the own-visibility rule, the handler's results and the picture paths.
#include "components/item_grid.h"

#include <gtest/gtest.h>

#include "tests/components/grid_test_layer.h"
#include "tests/support/menu_fixture.h"

namespace {

using test::GridTestLayer;

// Runs every grid test on a fresh GridTestLayer. Taps go to the centres of the grid's own nodes,
// so the tests follow the layout instead of repeating its coordinates, and the outcome is read
// back from the thumbnails' flags, the layer's picks and the audio log.
class ItemGridTest : public test::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        layer = start<GridTestLayer>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use layer without
        // a null check of their own.
        ASSERT_TRUE(layer);
        frames(1);
    }
    ItemGrid& grid() { return layer->grid; }
    eng::Vec2 buttonAt(int c) { return centreOf(grid().button(c)); }
    eng::Vec2 upAt() { return centreOf(grid().upArrow()); }
    eng::Vec2 downAt() { return centreOf(grid().downArrow()); }
    // The place of slot s (the same for every page and category).
    eng::Vec2 slotAt(int s) { return centreOf(grid().thumbnail(0, 0, s)); }
    // The items whose thumbnails carry their own flag, over every category.
    std::vector<std::pair<int, int>> flagged() {
        // Only each thumbnail's own flag is read, never the panel's, so items can be listed while
        // the panel is hidden. The loops run by category, page and slot, which gives ascending
        // pairs that compare directly with page().
        std::vector<std::pair<int, int>> out;
        for (int c = 0; c < grid().categoryCount(); ++c)
            for (int p = 0; p < ItemGrid::kPages; ++p)
                for (int s = 0; s < ItemGrid::kSlots; ++s)
                    if (grid().thumbnail(c, p, s)->isVisible()) out.push_back({c, p * 3 + s});
        return out;
    }
    // What flagged() must return when exactly one page is showing: page(0, 2) is (0,6), (0,7),
    // (0,8). The order matters because vectors compare element by element. The 3 is the number of
    // slots on a page, here and in flagged().
    static std::vector<std::pair<int, int>> page(int c, int p) {
        return {{c, 3 * p}, {c, 3 * p + 1}, {c, 3 * p + 2}};
    }

    GridTestLayer* layer = nullptr;
};

TEST_F(ItemGridTest, BuildsEveryThumbnailOnceAtTheSlotsWithTheLargeCategoryScaled) {
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    EXPECT_EQ(grid().gridPanel()->localZOrder(), 2);
    EXPECT_EQ(grid().categoryPanel()->localZOrder(), 2);
    // 4 categories x 12 thumbnails + the two arrows.
    EXPECT_EQ(grid().gridPanel()->children().size(), 4u * 12u + 2u);
    // The tag is the item's number within its category: page 3, slot 1 gives 3 * 3 + 1 = 10.
    EXPECT_EQ(grid().thumbnail(1, 3, 1)->tag(), 10);
    EXPECT_EQ(grid().thumbnail(1, 3, 1)->position(), (eng::Vec2{100, 381}));
    // Category 2 is the enlarged one; category 3 stands for those left at their normal size.
    EXPECT_FLOAT_EQ(grid().thumbnail(2, 0, 0)->scale(), 1.1f);
    EXPECT_FLOAT_EQ(grid().thumbnail(3, 0, 0)->scale(), 1.0f);
    EXPECT_EQ(flagged().size(), 48u) << "every thumbnail starts with its own flag set";
}

// The page expected after the downs and then the ups, starting from page 0.
struct RingCase {
    const char* name;
    int ups, downs;
    int page;
};

class ItemGridRing : public ItemGridTest, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ItemGridRing, ArrowsTurnThePagesInARingOfFour) {
    const RingCase& c = GetParam();
    tap(buttonAt(0));
    // The downs come first, and the row upFromPage3 depends on it: one down wraps 0 to 3, then one
    // up wraps 3 back to 0. With the ups first it would go 0, 1, 0 and never cross the end of the
    // ring.
    for (int i = 0; i < c.downs; ++i) tap(downAt());
    for (int i = 0; i < c.ups; ++i) tap(upAt());
    EXPECT_EQ(grid().currentPage(), c.page);
    // The whole list is compared, so a turn that left flags of the page before it standing would
    // fail here.
    EXPECT_EQ(flagged(), page(0, c.page));
}

INSTANTIATE_TEST_SUITE_P(Pages, ItemGridRing,
                         ::testing::Values(RingCase{"downFromPage0", 0, 1, 3},
                                           RingCase{"upFromPage3", 1, 1, 0},
                                           RingCase{"upFourTimes", 4, 0, 0},
                                           RingCase{"downTwice", 0, 2, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

// Two ups from page 0 reach page 2 of category 1. Changing to category 0 must then show its items
// 6 to 8, not start again at item 0.
TEST_F(ItemGridTest, ACategoryButtonKeepsThePage) {
    tap(buttonAt(1));
    tap(upAt());
    tap(upAt());
    ASSERT_EQ(flagged(), page(1, 2));
    tap(buttonAt(0));
    EXPECT_EQ(grid().currentCategory(), 0);
    EXPECT_EQ(grid().currentPage(), 2);
    EXPECT_EQ(flagged(), page(0, 2)) << "items 6 to 8 of category 0";
    EXPECT_TRUE(grid().gridPanel()->isVisible());
    EXPECT_EQ(effectsPlayed().back(), "selection.mp3");
}

TEST_F(ItemGridTest, BeforeAnyCategoryASlotPicksThePage0ItemOfCategory0) {
    // No category button has been tapped, so the panel is still hidden. The thumbnail answers
    // because all 48 start with their flag set, and the pick must go to category 0, page 0.
    tap(slotAt(1));
    ASSERT_EQ(layer->picks, (std::vector<int>{1}));
    EXPECT_TRUE(grid().target(0)->isVisible());
    EXPECT_TRUE(layer->camera->isVisible()) << "a pick shows the camera";
    EXPECT_TRUE(flagged().empty()) << "the pick closed the grid";
}

TEST_F(ItemGridTest, WithThePanelHiddenTheArrowsAndThumbnailsAnswerToTheirOwnFlags) {
    tap(buttonAt(3));
    tap(slotAt(0));  // pick: the grid closes, every thumbnail loses its flag
    ASSERT_FALSE(grid().gridPanel()->isVisible());
    tap(slotAt(0));
    EXPECT_EQ(layer->picks.size(), 1u) << "no flag, no pick";

    // Empties the log so that the count below holds only the stops caused by this one arrow tap.
    eng::audio().clearLog();
    tap(upAt());  // the hidden panel's arrow still turns the page
    EXPECT_EQ(grid().currentPage(), 1);
    EXPECT_FALSE(grid().gridPanel()->isVisible());
    // The page turn gives the new page its flags back although the panel stays hidden, which is
    // what makes the pick below possible.
    EXPECT_EQ(flagged(), page(3, 1));
    int stops = 0;
    for (const auto& e : eng::audio().log()) stops += e.kind == "stop_all_effects";
    EXPECT_EQ(stops, 3) << "gridFun stops the effects once per slot";

    tap(slotAt(2));  // the flagged thumbnail is picked inside the hidden panel
    // Page 1, slot 2 is item 1 * 3 + 2 = 5.
    EXPECT_EQ(layer->picks.back(), 5);

    grid().upArrow()->setVisible(false);
    tap(upAt());
    EXPECT_EQ(grid().currentPage(), 1) << "an arrow without its own flag is not hit";
}

// One touch target and whether a touch that begins on it still reaches the layer's move handling.
struct EndCase {
    const char* name;
    int target;  // 0 category button, 1 up arrow, 2 down arrow, 3 thumbnail, 4 empty ground
    bool continues;
};

class ItemGridTouchEnd : public ItemGridTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ItemGridTouchEnd, CategoryAndArrowHitsEndTheTouch) {
    const EndCase& c = GetParam();
    // Opens category 0 first, so that slotAt(1) has a flagged thumbnail to hit.
    tap(buttonAt(0));
    // The order must match the numbers listed at EndCase::target, which index this array.
    const eng::Vec2 at[] = {buttonAt(2), upAt(), downAt(), slotAt(1), {300, 120}};
    touch(eng::TouchPhase::Began, at[c.target]);
    touch(eng::TouchPhase::Moved, at[c.target] + eng::Vec2{5, 5});
    touch(eng::TouchPhase::Ended, at[c.target] + eng::Vec2{5, 5});
    // Only one Moved is sent, so the count is 1 if the touch went on after Began and 0 if the hit
    // ended it.
    EXPECT_EQ(layer->moves, c.continues ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, ItemGridTouchEnd,
                         ::testing::Values(EndCase{"category", 0, false}, EndCase{"up", 1, false},
                                           EndCase{"down", 2, false}, EndCase{"thumbnail", 3, true},
                                           EndCase{"nothing", 4, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(ItemGridTest, Item11OfCategory0LoadsTheEyelashPicture) {
    EXPECT_EQ(grid().thumbnailPath(1, 4), "scene_makeup/1-lips/small/4.png");
    tap(buttonAt(0));
    // One down from page 0 wraps to page 3, whose slot 2 is item 3 * 3 + 2 = 11.
    tap(downAt());
    tap(slotAt(2));
    ASSERT_EQ(layer->picks, (std::vector<int>{11}));
    eng::Sprite* target = grid().target(0);
    ASSERT_TRUE(target->texture());
    const std::string& path = target->texture()->path();
    // The picked picture comes from the category's folder itself, while the thumbnails come from
    // its small/ folder.
    const std::string want = "scene_makeup/0-eyeLash/11.png";
    // Without this check a shorter path would make the unsigned subtraction below wrap round and
    // substr throw. Only the end is compared, so the folder in front of it doesn't matter.
    ASSERT_GE(path.size(), want.size());
    EXPECT_EQ(path.substr(path.size() - want.size()), want);
    // The target must take the size of the picture it was given.
    EXPECT_EQ(target->contentSize(), target->texture()->size());
}

// Cleaning's two buttons stand under the root and are tested by their own boxes.
TEST_F(ItemGridTest, AllDoneOnlyOnceEveryCategoryIsDoneWhateverTheOrder) {
    EXPECT_FALSE(grid().markDone(3));
    EXPECT_FALSE(grid().markDone(3)) << "the same category twice is still one";
    EXPECT_FALSE(grid().markDone(0));
    EXPECT_FALSE(grid().markDone(-1)) << "no category";
    EXPECT_FALSE(grid().markDone(4)) << "no category";
    // Categories 3, 0 and 1 are now done; the repeat and the two numbers out of range added
    // nothing, so only 2 is left.
    EXPECT_FALSE(grid().markDone(1));
    EXPECT_FALSE(grid().isDone(2));
    EXPECT_TRUE(grid().markDone(2));
    EXPECT_TRUE(grid().isDone(2));
    EXPECT_TRUE(grid().markDone(1)) << "all stay done";
}

TEST_F(ItemGridTest, CleaningsButtonsUnderTheRootAnswerByTheirOwnBoxes) {
    auto host = std::make_shared<loadAd>();
    scene->addChild(host);
    auto root = eng::Node::create();
    root->setPosition(0, 0);
    // The buttons stand at x 400 and 500. As firstButton is 4, btn4 selects category 0 and btn5
    // category 1.
    for (int b : {4, 5}) {
        auto button = eng::Sprite::createWithTexture(eng::Texture::createSolid(80, 80, {}));
        button->setName("btn" + std::to_string(b));
        button->setPosition({100.0f * static_cast<float>(b), 100});
        root->addChild(std::move(button));
    }
    auto panel = eng::Node::create();
    panel->setName("grid_right");
    root->addChild(std::move(panel));
    const GridParams underTheRoot = {
        .scene = "GridTestLayer",
        .folder = "scene_cleaning/",
        .categories = {"0-bed/", "1-carpit/"},
        .buttonsInPanel = false,
        .firstButton = 4,
        .panelZ = 3,
    };
    // The grid is given root as a bare pointer, so the local root has to stay alive as long as the
    // grid is used.
    ItemGrid cleaning;
    cleaning.build(*host, root.get(), underTheRoot);
    EXPECT_FALSE(cleaning.categoryPanel());
    EXPECT_EQ(cleaning.gridPanel()->localZOrder(), 3);
    EXPECT_EQ(cleaning.thumbnailPath(1, 0), "scene_cleaning/1-carpit/small/0.png");
    // x 300 lies outside both 80 wide buttons, while 500 is the place of btn5.
    EXPECT_FALSE(cleaning.touchCategory({300, 100}));
    EXPECT_TRUE(cleaning.touchCategory({500, 100}));
    EXPECT_EQ(cleaning.currentCategory(), 1);
    EXPECT_TRUE(cleaning.gridPanel()->isVisible());
}

}  // namespace
