// Touch and key dispatch: claiming, swallowing, priorities and removal.
#include <string>
#include <vector>

#include "engine/core/menu.h"
#include "tests/support/engine_fixture.h"

namespace {

using eng::TouchPhase;

// Sends touches and keys through the shared dispatcher and compares the order in which listeners
// report them. Listeners are registered through one helper that writes to a shared log, so a
// single list shows who was asked, who claimed and who was passed over. Scene-graph listeners
// follow the drawing order, topmost first, while fixed ones run before or after them by the sign
// of their priority. Tests that rearrange listeners clear the log and the dispatcher first, so
// earlier entries cannot mix in.
class TouchDispatch : public test::EngineTest {
  protected:
    // A listener on `node` (scene-graph) or at a fixed priority, recording
    // "name:phase" into the shared log.
    std::shared_ptr<eng::TouchListener> listen(const std::string& name, eng::Node* node, bool claim,
                                               bool swallow, int fixed = 0) {
        auto l = eng::TouchListener::create();
        l->swallowTouches = swallow;
        // The name and the claim are captured by value, because the callback runs long after this
        // helper's arguments are gone. The returned value tells the dispatcher whether this
        // listener wants the rest of the touch.
        l->onBegan = [this, name, claim](const eng::Touch&) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onMoved = [this, name](const eng::Touch&) { log.push_back(name + ":moved"); };
        l->onEnded = [this, name](const eng::Touch&) { log.push_back(name + ":ended"); };
        // A null node selects the fixed priority; with a node, the fixed number is ignored.
        if (node) {
            eng::eventDispatcher().addListener(l, node);
        } else {
            eng::eventDispatcher().addListenerFixed(l, fixed);
        }
        return l;
    }
    // Sends a whole gesture at one point. The move is sent even though the position is unchanged,
    // so a claiming listener logs three entries.
    void tap(eng::Vec2 p = {10, 10}) {
        eng::eventDispatcher().dispatchTouch(TouchPhase::Began, 0, p);
        eng::eventDispatcher().dispatchTouch(TouchPhase::Moved, 0, p);
        eng::eventDispatcher().dispatchTouch(TouchPhase::Ended, 0, p);
    }
    std::vector<std::string> log;
};

TEST_F(TouchDispatch, ClaimSwallowAndPassThrough) {
    auto low = addNode();
    auto high = addNode();  // added later: drawn on top
    listen("low", low.get(), true, true);
    listen("high", high.get(), false, true);
    tap();
    // high declines, so the touch goes on to low, which claims and gets the rest.
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "low:began", "low:moved", "low:ended"}));

    log.clear();
    eng::eventDispatcher().removeAllListeners();
    listen("low", low.get(), true, true);
    // With the top listener both claiming and swallowing, the lower one is not even asked about
    // the touch.
    listen("high", high.get(), true, true);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "high:moved", "high:ended"}));

    log.clear();
    eng::eventDispatcher().removeAllListeners();
    listen("low", low.get(), true, true);
    listen("high", high.get(), true, false);  // claims without swallowing
    tap();
    // Both have claimed, so each later phase goes to both in the same top-down order.
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "low:began", "high:moved", "low:moved",
                                             "high:ended", "low:ended"}));
}

TEST_F(TouchDispatch, PriorityFollowsDrawOrderAndFixedPriorities) {
    auto a = addNode();
    auto b = addNode();
    // Although added after a, it now sorts beneath it and is asked later.
    b->setLocalZOrder(-1);  // drawn below a now
    auto c = addNode();
    c->setGlobalZOrder(5);  // drawn above everything
    listen("a", a.get(), false, false);
    listen("b", b.get(), false, false);
    listen("c", c.get(), false, false);
    listen("fixed+2", nullptr, false, false, 2);
    listen("fixed+1", nullptr, false, false, 1);
    listen("fixed-1", nullptr, false, false, -1);
    // No listener claims, so one began passes through the whole list. The negative priority comes
    // first, then the nodes from top to bottom, then the positive priorities in rising order.
    eng::eventDispatcher().dispatchTouch(TouchPhase::Began, 0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-1:began", "c:began", "a:began", "b:began",
                                             "fixed+1:began", "fixed+2:began"}));
}

TEST_F(TouchDispatch, RemovedNodesAndNodesOutsideTheSceneGetNothing) {
    auto kept = addNode();
    auto removed = addNode();
    // Kept alive but never added to the scene, so only its absence from the tree can silence its
    // listener.
    auto outside = eng::Node::create();
    listen("kept", kept.get(), false, false);
    listen("removed", removed.get(), true, true);
    listen("outside", outside.get(), true, true);
    removed->removeFromParent();
    // Gives up the test's last pointer, so the dispatcher must cope with a listener whose node has
    // left the tree. This one would claim and swallow, hiding the touch from the listener below if
    // it were still served.
    removed.reset();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"kept:began"}));
}

TEST_F(TouchDispatch, RemoveAllSilencesEverythingIncludingMenus) {
    int pressed = 0;
    // The face has no picture: its 100 x 100 size alone gives the item an area to hit.
    auto face = eng::Node::create();
    face->setContentSize({100, 100});
    auto item = eng::MenuItem::create(face, nullptr, [&](eng::MenuItem*) { ++pressed; });
    item->setPosition(50, 50);
    auto menu = eng::Menu::create({item});
    scene->addChild(menu);
    // The listener sits on the scene itself, beneath the menu, so it sees only what the menu lets
    // through.
    listen("scene", scene.get(), true, true);
    tap({50, 50});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(log.empty());  // the menu swallowed it

    // The menu's own listener is registered with the same dispatcher, so clearing it also stops
    // the menu, although the menu stays in the scene.
    eng::eventDispatcher().removeAllListeners();
    tap({50, 50});
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatch, MenuFiresOnlyForEnabledVisibleItemsEndingInside) {
    int pressed = 0;
    auto face = eng::Node::create();
    face->setContentSize({100, 100});
    auto item = eng::MenuItem::create(face, nullptr, [&](eng::MenuItem* sender) {
        EXPECT_NE(sender, nullptr);
        ++pressed;
    });
    item->setPosition(100, 100);  // box 50..150
    auto menu = eng::Menu::create({item});
    scene->addChild(menu);
    listen("scene", scene.get(), true, true);

    tap({100, 100});
    EXPECT_EQ(pressed, 1);

    // Ends outside the item: no press.
    eng::eventDispatcher().dispatchTouch(TouchPhase::Began, 0, {100, 100});
    // The menu had already claimed the touch at its start, so letting go at 300, outside 50..150,
    // cancels the press without handing the gesture to the scene.
    eng::eventDispatcher().dispatchTouch(TouchPhase::Ended, 0, {300, 300});
    EXPECT_EQ(pressed, 1);

    menu->setEnabled(false);
    tap({100, 100});
    EXPECT_EQ(pressed, 1);
    // The log holds just this one gesture, which shows that the two earlier ones were kept from
    // the scene. A disabled menu claims nothing and lets the touch pass.
    EXPECT_EQ(log, (std::vector<std::string>{"scene:began", "scene:moved", "scene:ended"}));

    menu->setEnabled(true);
    // Each condition is tried alone: first a disabled but visible item, then an enabled but hidden
    // one.
    item->setEnabled(false);
    tap({100, 100});
    item->setEnabled(true);
    item->setVisible(false);
    tap({100, 100});
    EXPECT_EQ(pressed, 1);
}

TEST_F(TouchDispatch, ViewPixelsConvertToDesignPointsWithExactFit) {
    eng::director().setWindowSize(720, 1280);
    // Top-left pixel origin, y down; design origin bottom left.
    EXPECT_EQ(eng::director().viewToDesign({0, 1280}), eng::Vec2(0, 0));
    // Each axis scales by itself and y is flipped: 360 / 720 x 640 = 320, and 640 of 1280 pixels
    // from the bottom gives 480.
    EXPECT_EQ(eng::director().viewToDesign({360, 640}), eng::Vec2(320, 480));
    EXPECT_EQ(eng::director().viewToDesign({720, 0}), eng::Vec2(640, 960));
    eng::director().setWindowSize(1000, 960);  // aspect not kept
    EXPECT_EQ(eng::director().viewToDesign({500, 480}), eng::Vec2(320, 480));
    // The way back: 320 x 1000 / 640 = 500, and y counts from the top again, so 960 - 240 = 720.
    EXPECT_EQ(eng::director().designToView({320, 240}), eng::Vec2(500, 720));
}

TEST_F(TouchDispatch, KeyReleasedReachesFixedAndNodeListeners) {
    std::vector<eng::KeyCode> keys;
    auto kl = eng::KeyListener::create();
    kl->onReleased = [&](eng::KeyCode k) { keys.push_back(k); };
    eng::eventDispatcher().addListenerFixed(kl, 1);
    auto node = addNode();
    auto nl = eng::KeyListener::create();
    nl->onReleased = [&](eng::KeyCode k) { keys.push_back(k); };
    eng::eventDispatcher().addListener(nl, node.get());
    // Both listeners get this key, for a key is not used up by the first one to see it.
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    node->removeFromParent();
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Backspace, true);
    // Back appears twice, once for each listener. Backspace comes after the node has left the
    // scene, so only the fixed listener adds it.
    EXPECT_EQ(keys, (std::vector<eng::KeyCode>{eng::KeyCode::Back, eng::KeyCode::Back,
                                               eng::KeyCode::Backspace}));
}

TEST_F(TouchDispatch, SavedListenersComeBackInOrderExceptThoseOfGoneNodes) {
    auto low = addNode();
    auto high = addNode();
    auto gone = std::make_shared<eng::Node>();
    scene->addChild(gone);
    listen("low", low.get(), true, true);
    listen("high", high.get(), false, true);
    // Added to the scene last, this node is on top, so its listener would be the first entry in
    // the log if it were wrongly restored.
    listen("gone", gone.get(), false, true);
    listen("fixed", nullptr, false, true, 5);
    auto keys = eng::KeyListener::create();
    int backs = 0;
    keys->onReleased = [&backs](eng::KeyCode) { ++backs; };
    eng::eventDispatcher().addListenerFixed(keys, 3);

    eng::SavedListeners saved = eng::eventDispatcher().saveListeners();
    eng::eventDispatcher().removeAllListeners();
    // Nothing may respond between saving and restoring: the saved copy must not keep listeners
    // active.
    tap();
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(backs, 0);

    // The node goes away while its listener exists only in the saved set, so restoring has to
    // notice that it is gone.
    gone->removeFromParent();
    gone.reset();
    eng::eventDispatcher().restoreListeners(saved);
    eng::eventDispatcher().restoreListeners(saved);  // twice: nothing is doubled
    // Five listeners were saved, four for touches and one for keys. Leaving out the one of the
    // gone node makes four, and the second restore adds none.
    EXPECT_EQ(eng::eventDispatcher().listenerCount(), 4u);
    tap();
    eng::eventDispatcher().dispatchKey(eng::KeyCode::Back, true);
    // The top listener declines and the low one claims and swallows, as before saving. The fixed
    // listener at priority 5 comes after the nodes, so the touch does not reach it.
    EXPECT_EQ(log, (std::vector<std::string>{"high:began", "low:began", "low:moved", "low:ended"}));
    // A key listener restored twice would have counted 2 here.
    EXPECT_EQ(backs, 1);
}

}  // namespace
