// The boy spa on the placeholder pack, driven by touches: the set-up and intro, the
// rows of its touch table, the whole step table from the foam to the paid coins, and
// the razor's and towel's pictures, restored on an early release only.
#include "activities/game_play_scene_boy_spa.h"

#include <gtest/gtest.h>

#include "components/coins.h"
#include "components/indication.h"
#include "engine/core/particle_system.h"
#include "engine/core/sprite.h"
#include "engine/render/texture.h"
#include "tests/support/activity_fixture.h"

namespace {

using Spa = GamePlaySceneBoySpa;

// Two points inside the face area; a tool under the finger there overlaps it.
constexpr eng::Vec2 kOnFaceA{300, 480};
constexpr eng::Vec2 kOnFaceB{340, 500};
constexpr int kMovesPerLayer = 236;  // 0 -> 236, or 255 -> 19, one step a move

class BoySpa : public test::ActivityTest {
  protected:
    void SetUp() override {
        ActivityTest::SetUp();
        layer = startScene<Spa>("GamePlaySceneBoySpa");
        ASSERT_NE(layer, nullptr);
    }

    eng::Node* tool(int i) const { return layer->tools().node(i); }
    eng::Vec2 toolPoint(int i) const {
        const eng::Rect box = tool(i)->boundingBox();
        return {box.midX(), box.midY()};
    }
    int opacity(int face) const { return layer->faceLayer(face)->opacity(); }
    std::string picture(int i) const {
        auto* sprite = dynamic_cast<eng::Sprite*>(tool(i));
        return sprite && sprite->texture() ? sprite->texture()->path() : "";
    }
    static bool endsWith(const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
    // Picks the step's tool and rubs it over the face, one move a frame, until the step
    // changes or `limit` moves are made; returns the moves made. The finger stays down.
    int rubStep(int limit = 400) {
        const int step = layer->step();
        down(toolPoint(step));
        int moves = 0;
        while (layer->step() == step && moves < limit) {
            move(moves % 2 == 0 ? kOnFaceA : kOnFaceB);
            frames(1);
            ++moves;
        }
        return moves;
    }
    void finishStep() {
        rubStep();
        up(kOnFaceA);
    }
    // The intro is over: the foam bobs and the gate is open.
    void pastIntro() { waitSeconds(0.6); }

    Spa* layer = nullptr;
};

TEST_F(BoySpa, SetsUpTheSpaAndBringsTheFoamAndTheRazor) {
    EXPECT_EQ(layer->step(), Spa::Foam);
    EXPECT_EQ(layer->frame().coins->getCurrentLevel(), 8);
    EXPECT_EQ(countEffect("boySpa/s-start.mp3"), 1);
    for (int i = 0; i < Spa::kTools; ++i) {
        EXPECT_EQ(tool(i)->name(), "btn" + std::to_string(i));
        EXPECT_EQ(tool(i)->localZOrder(), 5);
    }
    // Parked at once: the wash, the shower and "btn5" on the left, the towel on the right.
    for (int i : {2, 3, 5}) EXPECT_EQ(tool(i)->positionX(), -50 - tool(i)->contentSize().width);
    EXPECT_EQ(tool(4)->positionX(), 690 + tool(4)->contentSize().width);
    for (int i = 0; i < Spa::kFaceLayers; ++i) {
        EXPECT_EQ(layer->faceLayer(i)->name(), "face" + std::to_string(i));
        EXPECT_TRUE(layer->faceLayer(i)->isVisible());
    }
    EXPECT_EQ(layer->eyes().size(), 2);
    EXPECT_EQ(layer->showerSpray()->position(), eng::Vec2(-200, -200));
    EXPECT_EQ(layer->drops()->position(), eng::Vec2(250, 731));
    EXPECT_EQ(layer->steam()->position(), eng::Vec2(321, 311));
    for (auto* p : {layer->showerSpray(), layer->drops(), layer->steam()}) {
        EXPECT_FALSE(p->isActive());
        EXPECT_EQ(p->localZOrder(), 11);
    }
    EXPECT_EQ(layer->spaRoot()->getChildByName("complete")->localZOrder(), 12);

    // The second line waits for the next update (a delay of 0); the foam and the razor
    // fly in from outside and the gate opens 0.5 s after the entry.
    EXPECT_LT(tool(0)->positionX(), 0);
    EXPECT_GT(tool(1)->positionX(), 640);
    frames(1);
    EXPECT_EQ(countEffect("boySpa/s-shaving-cream.mp3"), 1);
    frames(13);
    EXPECT_FALSE(layer->isTouchEnabled());
    frames(1);
    EXPECT_TRUE(layer->isTouchEnabled());
    for (int i : {0, 1}) {
        EXPECT_NEAR(tool(i)->positionX(), layer->tools().home(i).x, 1e-3);
        EXPECT_NEAR(tool(i)->positionY(), layer->tools().home(i).y, 1e-3);
    }
}

TEST_F(BoySpa, TouchesOutsideTheStepOnlyMoveThePupilsAndAreClaimed) {
    eng::Touch t;
    t.location = toolPoint(0);
    EXPECT_TRUE(layer->onTouchBegan(t));  // gate still closed
    EXPECT_FALSE(layer->tools().isHeld(0));
    pastIntro();
    eng::audio().clearLog();
    const eng::Vec2 pupilRest = layer->eyes().restOf(0);
    t.location = toolPoint(1);  // the razor, not this step's tool
    EXPECT_TRUE(layer->onTouchBegan(t));
    EXPECT_FALSE(layer->tools().isHeld(1));
    EXPECT_NE(layer->eyes().eye(0)->position(), pupilRest);
    EXPECT_EQ(countEffect("selection.mp3"), 0);
    layer->onTouchEnded(t);
    EXPECT_EQ(layer->eyes().eye(0)->position(), pupilRest);
}

TEST_F(BoySpa, FoamLetGoEarlyGoesBackBobbingAndKeepsItsOpacity) {
    pastIntro();
    down(toolPoint(0));
    EXPECT_TRUE(layer->tools().isHeld(0));
    EXPECT_EQ(tool(0)->localZOrder(), 10);
    EXPECT_FLOAT_EQ(layer->hintIndicator()->hand()->rotation(), -90);
    EXPECT_EQ(countEffect("boySpa/foam-apply.mp3"), 1);
    move({120, 200});  // held outside the face: nothing changes
    EXPECT_EQ(opacity(4), 0);
    for (int i = 0; i < 10; ++i) move(i % 2 ? kOnFaceA : kOnFaceB);
    EXPECT_EQ(opacity(4), 10);
    up(kOnFaceA);
    EXPECT_FALSE(layer->tools().isHeld(0));
    waitSeconds(0.5);
    EXPECT_NEAR(tool(0)->positionX(), layer->tools().home(0).x, 1e-3);
    EXPECT_GT(tool(0)->numberOfRunningActions(), 0u);  // bobbing
    EXPECT_EQ(opacity(4), 10);
    EXPECT_EQ(rubStep(), kMovesPerLayer - 10);  // the next drag continues from there
}

TEST_F(BoySpa, RazorPictureIsRestoredOnAnEarlyReleaseOnly) {
    pastIntro();
    finishStep();
    ASSERT_EQ(layer->step(), Spa::Razor);
    EXPECT_EQ(opacity(4), 255);
    EXPECT_EQ(countEffect("boySpa/s-cutting.mp3"), 1);
    waitSeconds(0.5);
    EXPECT_TRUE(endsWith(picture(1), "scene_boySpa/blade0.png"));

    down(toolPoint(1));
    EXPECT_TRUE(endsWith(picture(1), "scene_boySpa/blade1.png"));
    move(kOnFaceA);
    up(kOnFaceA);
    EXPECT_TRUE(endsWith(picture(1), "scene_boySpa/blade0.png"));
    EXPECT_EQ(opacity(4), 254);
    EXPECT_EQ(opacity(0), 254);

    waitSeconds(0.5);
    EXPECT_EQ(rubStep(), kMovesPerLayer - 1);
    EXPECT_EQ(layer->step(), Spa::FaceWash);
    up(kOnFaceA);
    EXPECT_TRUE(endsWith(picture(1), "scene_boySpa/blade1.png"));  // the shave is finished
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(opacity(i), 0) << "face" << i;
    waitSeconds(0.8 + 0.5);
    EXPECT_EQ(tool(1)->positionX(), 690 + tool(1)->contentSize().width);
    EXPECT_EQ(tool(0)->positionX(), -50 - tool(0)->contentSize().width);
}

TEST_F(BoySpa, EveryStepInItsOrderThenCompletionOnceWithTenCoins) {
    pastIntro();
    // Foam and razor: one layer step per move over the face.
    EXPECT_EQ(rubStep(), kMovesPerLayer);
    up(kOnFaceA);
    EXPECT_EQ(layer->step(), Spa::Razor);
    waitSeconds(0.5);
    EXPECT_EQ(rubStep(), kMovesPerLayer);
    up(kOnFaceA);
    ASSERT_EQ(layer->step(), Spa::FaceWash);

    // 0.8 s after the last move (which had one frame already) the tools change: the
    // wash, the shower and the towel come home, the wash bobbing.
    frames(22);
    EXPECT_EQ(countEffect("boySpa/s-face-soap.mp3"), 0);
    frames(1);
    EXPECT_EQ(countEffect("boySpa/s-face-soap.mp3"), 1);
    waitSeconds(0.5);
    for (int i : {2, 3, 4}) {
        EXPECT_NEAR(tool(i)->positionX(), layer->tools().home(i).x, 1e-3) << i;
        EXPECT_NEAR(tool(i)->positionY(), layer->tools().home(i).y, 10 + 1e-3) << i;
    }

    // The wash is tapped: it is not claimed, and the touch stays off for its trip.
    eng::Touch t;
    t.location = toolPoint(2);
    EXPECT_FALSE(layer->onTouchBegan(t));
    EXPECT_FALSE(layer->isTouchEnabled());
    waitSeconds(1.0);
    EXPECT_EQ(countEffect("boySpa/drop-sound.mp3"), 1);
    EXPECT_TRUE(layer->drops()->isActive());
    EXPECT_EQ(layer->drops()->position(), eng::Vec2(301, 618));
    waitSeconds(2.0);
    EXPECT_EQ(opacity(5), 255);
    EXPECT_FALSE(layer->drops()->isActive());
    EXPECT_EQ(layer->step(), Spa::FaceWash);
    waitSeconds(1.0);
    EXPECT_EQ(layer->step(), Spa::Shower);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(countEffect("boySpa/s-shower.mp3"), 1);
    EXPECT_EQ(tool(2)->position(), layer->tools().home(2));

    // Shower: the spray follows the head; the soap goes, the face gets wet.
    down(toolPoint(3));
    EXPECT_TRUE(layer->showerSpray()->isActive());
    move(kOnFaceA);
    EXPECT_EQ(layer->showerSpray()->position(), kOnFaceA + eng::Vec2(-60, 65));
    EXPECT_EQ(opacity(5), 254);
    EXPECT_EQ(opacity(6), 1);
    up(kOnFaceA);
    EXPECT_FALSE(layer->showerSpray()->isActive());
    waitSeconds(0.5);
    EXPECT_EQ(rubStep(), kMovesPerLayer - 1);
    up(kOnFaceA);
    ASSERT_EQ(layer->step(), Spa::Towel);
    EXPECT_EQ(opacity(5), 0);
    EXPECT_EQ(opacity(6), 255);
    EXPECT_EQ(countEffect("boySpa/s-towel.mp3"), 1);

    // Towel: its drying picture while held, the folded one once done.
    waitSeconds(0.5);
    down(toolPoint(4));
    EXPECT_TRUE(endsWith(picture(4), "scene_boySpa/towel1.png"));
    up(toolPoint(4));
    EXPECT_TRUE(endsWith(picture(4), "scene_boySpa/towel0.png"));
    waitSeconds(0.5);
    EXPECT_EQ(rubStep(), kMovesPerLayer);
    EXPECT_EQ(layer->step(), Spa::Done);
    EXPECT_TRUE(endsWith(picture(4), "scene_boySpa/towel0.png"));
    EXPECT_EQ(opacity(6), 0);
    up(kOnFaceA);

    // The completion pays once; touches still sparkle and move the pupils.
    waitSeconds(6);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    tap(kOnFaceA);
    for (int i = 0; i < 3; ++i) rubStep(5);
    up(kOnFaceA);
    waitSeconds(6);
    EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
    EXPECT_EQ(layer->step(), Spa::Done);
}

}  // namespace
