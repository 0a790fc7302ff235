// Scene switching, fades, the stopped frame loop, the end handler and the queue.
#include <thread>

#include "engine/action/action.h"
#include "engine/director/main_queue.h"
#include "tests/support/engine_fixture.h"

namespace {

// A layer that records its notifications with the frame they came on.
class Probe : public eng::Layer {
  public:
    void onEnter() override {
        eng::Layer::onEnter();
        enteredAt = static_cast<int>(eng::director().frame());
    }
    void onEnterTransitionDidFinish() override {
        eng::Layer::onEnterTransitionDidFinish();
        completedAt = static_cast<int>(eng::director().frame());
    }
    void onExit() override {
        eng::Layer::onExit();
        exitedAt = static_cast<int>(eng::director().frame());
    }
    // -1 means the notification has not come yet; frame numbers are never negative, so the two
    // cannot be confused.
    int enteredAt = -1, completedAt = -1, exitedAt = -1;
};

// Hands the probe back through the reference as well as putting it in the scene, so a test can
// read it whatever becomes of the scene.
std::shared_ptr<eng::Scene> sceneWith(std::shared_ptr<Probe>& probe) {
    auto s = eng::Scene::create();
    probe = std::make_shared<Probe>();
    s->addChild(probe);
    return s;
}

class DirectorTest : public test::EngineTest {};

TEST_F(DirectorTest, ReplacedSceneIsReleasedAfterTheSwitch) {
    std::weak_ptr<eng::Scene> old = scene;
    std::shared_ptr<Probe> probe;
    auto next = sceneWith(probe);
    frames(2);
    eng::director().replaceScene(next);
    // The test gives up its own hold on both scenes, so only the engine decides how long each one
    // lives.
    next.reset();
    scene.reset();
    EXPECT_FALSE(old.expired());  // the switch waits for the end of the frame
    frames(1);
    EXPECT_TRUE(old.expired());
    // Two frames ran before the request, and the switch falls in the third. Without a fade, entry
    // and completion come on the same frame.
    EXPECT_EQ(probe->enteredAt, 3);
    EXPECT_EQ(probe->completedAt, 3);
}

TEST_F(DirectorTest, FadedSceneCompletesItsEntryAtTheEndOfTheFade) {
    std::shared_ptr<Probe> probe;
    auto next = sceneWith(probe);
    eng::director().replaceSceneWithFade(next, 1.0);
    // The first half of the fade, 15 frames, goes to black. After 14 the blackness is about 14/15,
    // or 0.93, and the new scene has not entered.
    frames(14);
    EXPECT_EQ(probe->enteredAt, -1);
    EXPECT_GT(eng::director().fadeBlackness(), 0.9f);
    frames(1);  // 0.5 s: the switch
    EXPECT_EQ(probe->enteredAt, 15);
    EXPECT_EQ(probe->completedAt, -1);
    EXPECT_EQ(eng::director().runningScene(), next.get());
    // The second half uncovers the new scene, and completion waits until it is over at frame 30.
    frames(15);  // 1.0 s
    EXPECT_EQ(probe->completedAt, 30);
    EXPECT_FALSE(eng::director().isInTransition());
}

TEST_F(DirectorTest, NothingAdvancesWhileTheFrameLoopIsStopped) {
    auto n = addNode();
    int calls = 0, ticks = 0;
    n->runAction(eng::sequence({eng::delay(0.1), eng::call([&] { ++calls; })}));
    n->schedule("tick", 0, [&](double) { ++ticks; });
    // The calls to frames below neither count up the director's frame nor let time build up for
    // later.
    eng::director().stopAnimation();
    frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(eng::director().frame(), 0u);
    eng::director().startAnimation();
    // Three frames are 0.1 s, just enough for the delay, and an interval of 0 ticks on every
    // frame. More ticks would mean the stopped time was caught up.
    frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DirectorTest, SchedulesRunAtTheirIntervalOnceAndStopOnCleanup) {
    auto n = addNode();
    std::vector<int> every, once;
    n->schedule("every", 0.1,
                [&](double) { every.push_back(static_cast<int>(eng::director().frame())); });
    n->scheduleOnce("once", 0.2,
                    [&] { once.push_back(static_cast<int>(eng::director().frame())); });
    frames(9);
    // 0.1 s is 3 frames and 0.2 s is 6; the single schedule does not fire again at 12 or later.
    EXPECT_EQ(every, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(once, std::vector<int>{6});
    // Cleanup drops the node's schedules although it is still in the scene.
    n->cleanup();
    frames(9);
    EXPECT_EQ(every.size(), 3u);
    n->schedule("every", 0.1, [&](double) { every.push_back(0); });
    // Removed before any frame runs, so the new schedule never fires.
    n->unschedule("every");
    frames(9);
    EXPECT_EQ(every.size(), 3u);
}

TEST_F(DirectorTest, EndCallsTheReplaceableHandler) {
    int status = -1;
    eng::director().setEndHandler([&](int s) { status = s; });
    eng::director().end(0);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(eng::director().hasEnded());
    // The handler refers to a local variable, so it is taken out before that variable goes away.
    eng::director().setEndHandler(nullptr);
}

TEST_F(DirectorTest, QueueFromAnyThreadDrainsAtTheStartOfTheNextFrame) {
    int ranAt = -1;
    std::thread worker(
        [&] { eng::mainQueue().post([&] { ranAt = static_cast<int>(eng::director().frame()); }); });
    // Joining first makes sure the post has happened and leaves no other thread running. The value
    // is still -1, because posting only queues the work.
    worker.join();
    EXPECT_EQ(ranAt, -1);
    frames(1);
    // The frame number has already gone up to 1 when the queue is drained.
    EXPECT_EQ(ranAt, 1);
}

}  // namespace
