// Button widget: which touches it claims, the phases its callback gets, swallowing,
// and the states in which it lets touches pass.
#include "engine/core/button_widget.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/asset_paths.h"
#include "tests/support/engine_fixture.h"

namespace {

using eng::TouchPhase;

// Sends touches through the real event dispatcher to a button in the scene and records who
// received them. The button's callback appends to `phases`, while a second listener behind it
// counts the touches that got through, so a test can tell a claimed touch from one passed on.
// SetUp builds the scene, the button and that listener in this order. A touch is played as Began,
// then Moved or Ended under one id, and what happens at Began decides who gets the rest.
class ButtonWidgetTest : public test::EngineTest {
  protected:
    void SetUp() override {
        // The base comes first, because addNode needs the scene it prepares. The asset root in
        // turn must be set before the button is created from image names.
        EngineTest::SetUp();
        savedRoot_ = eng::assetPaths().root();
        eng::assetPaths().setRoot(VOYAGE_ASSET_DIR);
        parent = addNode();
        // 90 x 90 images, centred at (320, 480): the box is 275..365 x 435..525.
        button = eng::ButtonWidget::create("btn-home.png", "btn-next.png");
        button->setPosition(320, 480);
        button->setCallback([this](eng::ButtonWidget* b, TouchPhase p) {
            EXPECT_EQ(b, button.get());
            phases.push_back(p);
        });
        parent->addChild(button);
        // Below every scene-graph listener: sees what the widget lets through.
        below = eng::TouchListener::create();
        below->onBegan = [this](const eng::Touch&) {
            ++belowBegan;
            // Claims what reaches it, so the later phases of a touch that got past the button
            // would show up in belowOther.
            return true;
        };
        below->onMoved = [this](const eng::Touch&) { ++belowOther; };
        below->onEnded = [this](const eng::Touch&) { ++belowOther; };
        eng::eventDispatcher().addListenerFixed(below, 1);
    }
    void TearDown() override {
        // The root is shared by the whole process, so it is put back for the tests that follow.
        eng::assetPaths().setRoot(savedRoot_);
        EngineTest::TearDown();
    }

    void touch(TouchPhase phase, eng::Vec2 at) {
        // The id is fixed at 1, so consecutive calls describe one finger. A new Began should
        // follow only after Ended or Cancelled.
        eng::eventDispatcher().dispatchTouch(phase, 1, at);
    }

    std::shared_ptr<eng::Node> parent;
    std::shared_ptr<eng::ButtonWidget> button;
    std::shared_ptr<eng::TouchListener> below;
    std::vector<TouchPhase> phases;
    int belowBegan = 0;
    int belowOther = 0;

  private:
    std::string savedRoot_;
};

TEST_F(ButtonWidgetTest, ClaimedTouchDeliversEveryPhaseAndSwallowsIt) {
    EXPECT_EQ(button->contentSize(), (eng::Size{74, 74}));
    touch(TouchPhase::Began, {300, 500});
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(button->pressedFace()->isVisible());
    EXPECT_FALSE(button->normalFace()->isVisible());
    touch(TouchPhase::Moved, {310, 490});
    // Leaving the box drops the highlight and brings the normal face back, but the claim made at
    // Began holds, so this move and the end are still delivered.
    touch(TouchPhase::Moved, {600, 900});  // off the widget: still its touch
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(button->normalFace()->isVisible());
    touch(TouchPhase::Ended, {600, 900});
    EXPECT_EQ(phases, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved,
                                               TouchPhase::Moved, TouchPhase::Ended}));
    EXPECT_EQ(belowBegan, 0);
    EXPECT_EQ(belowOther, 0);

    touch(TouchPhase::Began, {320, 480});
    // A cancelled touch must clear the highlight as well, even though the finger is still over the
    // button; otherwise the pressed face would stay on.
    eng::eventDispatcher().dispatchTouch(TouchPhase::Cancelled, 1, {320, 480});
    EXPECT_EQ(phases.back(), TouchPhase::Cancelled);
    EXPECT_FALSE(button->isHighlighted());
}

// Began outside the box or in a state that refuses touches: nothing for the widget,
// the touch goes on to the listener below.
TEST_F(ButtonWidgetTest, TouchesItRefusesPassBelow) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything and get
        // the button and its parent as arguments.
        void (*prepare)(eng::ButtonWidget&, eng::Node& parent);
        eng::Vec2 at;
        bool claimed;
    };
    const Case cases[] = {
        {"inside", [](eng::ButtonWidget&, eng::Node&) {}, {364, 524}, true},
        {"outside", [](eng::ButtonWidget&, eng::Node&) {}, {366, 480}, false},
        {"hidden",
         [](eng::ButtonWidget& b, eng::Node&) { b.setVisible(false); },
         {320, 480},
         false},
        {"parent hidden",
         [](eng::ButtonWidget&, eng::Node& p) { p.setVisible(false); },
         {320, 480},
         false},
        {"disabled",
         [](eng::ButtonWidget& b, eng::Node&) { b.setEnabled(false); },
         {320, 480},
         false},
        {"touch disabled",
         [](eng::ButtonWidget& b, eng::Node&) { b.setTouchEnabled(false); },
         {320, 480},
         false},
        // Scaled by 2 the box reaches x = 410; a 180 x 40 box turned upright spans
        // y = 390..570 but only x = 300..340.
        {"scaled", [](eng::ButtonWidget& b, eng::Node&) { b.setScale(2); }, {400, 480}, true},
        {"rotated",
         [](eng::ButtonWidget& b, eng::Node&) {
             // Both rotated cases would turn round if rotation were ignored. The unturned box
             // spans x = 230..410 and y = 460..500, which leaves out (330, 560) and contains (360,
             // 480).
             b.setContentSize({180, 40});
             b.setRotation(90);
         },
         {330, 560},
         true},
        {"rotated, beside",
         [](eng::ButtonWidget& b, eng::Node&) {
             b.setContentSize({180, 40});
             b.setRotation(90);
         },
         {360, 480},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one button and one parent, so everything a prepare function may have
        // changed is reset first. Without this, the hidden parent of one case would make the later
        // ones refuse their touch.
        button->setVisible(true);
        parent->setVisible(true);
        button->setEnabled(true);
        button->setTouchEnabled(true);
        button->setScale(1);
        button->setRotation(0);
        button->setContentSize({90, 90});
        phases.clear();
        belowBegan = 0;
        c.prepare(*button, *parent);
        touch(TouchPhase::Began, c.at);
        touch(TouchPhase::Ended, c.at);
        // A claimed touch gives exactly Began and Ended to the callback and nothing to the
        // listener below; a refused one gives no phase and one Began below.
        EXPECT_EQ(phases.size(), c.claimed ? 2u : 0u);
        EXPECT_EQ(belowBegan, c.claimed ? 0 : 1);
    }
}

TEST_F(ButtonWidgetTest, CallbackThatRemovesAllListenersEndsTheTouch) {
    button->setTouchCallback([](eng::ButtonWidget*, TouchPhase p, const eng::Touch& t) {
        // Holds for the Began only. The later touches are at x = 330, so this check would also
        // fail if one of them were still delivered.
        EXPECT_EQ(t.location, eng::Vec2(320, 480));
        // Removes the button's own listener while it is handling the touch, so the dispatcher has
        // to cope with its list changing in the middle of a dispatch.
        if (p == TouchPhase::Began) eng::eventDispatcher().removeAllListeners();
    });
    touch(TouchPhase::Began, {320, 480});
    touch(TouchPhase::Moved, {330, 480});
    touch(TouchPhase::Ended, {330, 480});
    // The callback from SetUp is still set and got the Began as well: setTouchCallback adds to it
    // instead of replacing it.
    EXPECT_EQ(phases, std::vector<TouchPhase>{TouchPhase::Began});
    EXPECT_EQ(belowBegan, 0);
}

}  // namespace
