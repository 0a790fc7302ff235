// The shared fixture of the activity tests: launch defaults written, the activity
// table registered, one scene started by class name from frame 0, and the player's
// gestures (tap, drag, rub) in design points with waits in seconds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/menu.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/platform/application.h"
#include "engine/render/capture.h"
#include "frame/activity_table.h"
#include "shell/scene_registry.h"
#include "tests/support/menu_fixture.h"
#include "tests/support/platform_test_support.h"

namespace test {

class ActivityTest : public MenuTest {
  protected:
    static constexpr int kFramesPerSecond = 30;

    void SetUp() override {
        MenuTest::SetUp();
        // A writable folder per test: tests run side by side would otherwise capture into
        // and read back the same "GalleryImageName.png".
        eng::clearCaptures();
        eng::application().setWritableDirectory(writable.path());
        auto& s = eng::settings();
        s.setInt("totalCoins", 20);
        s.setInt("currentLevel", 0);
    }

    // Runs the scene of class `name` (a row of the activity table) and returns its
    // layer as an L (null when it is another class).
    template <typename L>
    L* startScene(const std::string& name) {
        auto made = createSceneByName(name);
        EXPECT_TRUE(made) << name << " is not in this build";
        if (!made) return nullptr;
        eng::director().runWithScene(made);
        return running<L>();
    }

    // A new visit of the scene, as if the player had come back to it: the running scene
    // is dropped with its listeners, the coins and the sounds start again.
    template <typename L>
    L* restartScene(const std::string& name) {
        eng::director().reset();
        eng::eventDispatcher().removeAllListeners();
        eng::clearCaptures();
        auto& s = eng::settings();
        s.setInt("totalCoins", 20);
        s.setInt("currentLevel", 0);
        eng::audio().clearLog();
        return startScene<L>(name);
    }

    // Game time.
    void waitSeconds(double s) { frames(static_cast<int>(s * kFramesPerSecond + 0.5)); }

    // The interstitial's loading overlay keeps the frame buttons disabled until it is
    // gone, 0.2 s after loading has ended.
    void waitForLoadingToEnd() {
        for (int i = 0; i < 30 * kFramesPerSecond && eng::settings().getBool("isOnLoading", false);
             ++i) {
            frames(1);
        }
        waitSeconds(0.5);
    }
    void tapNode(const eng::Node* node) {
        tap(centreOf(node));
        frames(1);
    }

    // A photo at every fifth frame of the idle lines' wait (0 to 135 frames after `begin`),
    // each from a fresh visit of the scene `name`: the idle lines (the effects under
    // `lines`) go on, and `finish` still leads to the activity's 10 coins (on the 20 a
    // visit starts with) `coinsAfter` seconds later.
    template <typename L, typename Begin, typename Finish>
    void photoAtEveryMomentOfTheIdleWait(const std::string& name, L*& playing,
                                         const std::string& lines, Begin begin, Finish finish,
                                         double coinsAfter) {
        for (int f = 0; f <= 135; f += 5) {
            SCOPED_TRACE("photo at frame " + std::to_string(f));
            if (f > 0) {
                playing = restartScene<L>(name);
                ASSERT_NE(playing, nullptr);
            }
            waitForLoadingToEnd();
            begin();
            frames(f);
            eng::MenuItem* camera = playing->frame().buttons.camera;
            tapNode(camera);
            ASSERT_FALSE(camera->isEnabled()) << "no photo was taken";
            const int said = countEffectsFrom(lines);
            waitSeconds(4.5);
            EXPECT_GT(countEffectsFrom(lines), said) << "the idle lines stopped";
            finish();
            ASSERT_TRUE(playing->isCompleted());
            waitSeconds(coinsAfter);
            EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
        }
    }

    // Plays the table `rows` from a fresh visit of the scene `name` over and over: each
    // time one row's wait (its `settle`, seconds) is cut short by 1 to 18 frames, so the
    // next row's tool is touched at that moment of its glide onto the screen. A row is
    // performed, at most twice, while the scene is at its `step`; the activity must still
    // pay its 10 coins (on the 20 a visit starts with).
    template <typename L, typename Row, size_t N, typename Perform>
    void playWithEachWaitCutShort(const std::string& name, L*& playing, const Row (&rows)[N],
                                  double intro, Perform perform) {
        for (size_t early = 0; early + 1 < N; ++early) {
            if (rows[early].settle <= 0) continue;
            for (int k = 1; k <= 18; ++k) {
                SCOPED_TRACE(std::string(rows[early].what) + " early by " + std::to_string(k));
                playing = restartScene<L>(name);
                ASSERT_NE(playing, nullptr);
                waitSeconds(intro);
                for (size_t i = 0; i < N; ++i) {
                    const Row& r = rows[i];
                    for (int attempt = 0; attempt < 2; ++attempt) {
                        if (playing->step() != r.step) break;
                        perform(r);
                        double wait = r.settle;
                        if (i == early && attempt == 0)
                            wait = std::max(0.0, wait - k / double{kFramesPerSecond});
                        waitSeconds(wait);
                        if (playing->step() == r.step) waitSeconds(1.0);
                    }
                }
                waitSeconds(8);
                EXPECT_EQ(eng::settings().getInt("totalCoins", 0), 30);
            }
        }
    }

    // Touches, in design points; id 0 is the one finger.
    void down(eng::Vec2 p) { touch(eng::TouchPhase::Began, p); }
    void move(eng::Vec2 p) { touch(eng::TouchPhase::Moved, p); }
    void up(eng::Vec2 p) { touch(eng::TouchPhase::Ended, p); }
    // Down at `from`, `steps` moves in a line to `to` (one frame apart), up there.
    void drag(eng::Vec2 from, eng::Vec2 to, int steps = 5) {
        down(from);
        for (int i = 1; i <= steps; ++i) {
            float k = static_cast<float>(i) / static_cast<float>(steps);
            move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
            frames(1);
        }
        up(to);
    }
    // Down at `from`, then `moves` move events alternating between `a` and `b` (one
    // frame apart), without lifting the finger; lift with up().
    void rub(eng::Vec2 from, eng::Vec2 a, eng::Vec2 b, int moves) {
        down(from);
        for (int i = 0; i < moves; ++i) {
            move(i % 2 == 0 ? a : b);
            frames(1);
        }
    }
    void TearDown() override {
        eng::clearCaptures();
        MenuTest::TearDown();
    }

    int countEffect(const std::string& path) const {
        auto e = effectsPlayed();
        return static_cast<int>(std::count(e.begin(), e.end(), path));
    }

    // Where a node is drawn, in design points (its box through its parents).
    static eng::Rect worldBox(const eng::Node* node) {
        const eng::Rect box = node->boundingBox();
        return node->parent() ? node->parent()->nodeToWorldTransform().applyToRect(box) : box;
    }

    // Effects played so far whose path starts with `prefix` ("expression/g").
    int countEffectsFrom(const std::string& prefix) const {
        auto e = effectsPlayed();
        return static_cast<int>(std::count_if(
            e.begin(), e.end(), [&](const std::string& p) { return p.rfind(prefix, 0) == 0; }));
    }

    platform_test::ScratchDir writable;
};

}  // namespace test
