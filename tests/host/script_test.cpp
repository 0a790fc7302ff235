// The script runner against a real scene: line checks, targets by name, path and point,
// one touch event per frame through window pixels, timing, and missing targets.
#include "host/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/director.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/platform_test_support.h"

namespace {
using platform_test::TraceRecorder;

// Runs host::Script against a real scene and records what it injects. load() parses the script
// text; run() then calls beforeFrame() ahead of each director step, and the ScriptHost callbacks
// append an Input to one list as the script acts. The tests compare that list, in order, with the
// frames worked out from the script's times. Errors and finished shots are read from the trace
// instead. Callbacks must be in place before run(), and a test may replace one to hold back its
// completion or see raw pixels.
struct Input {
    uint64_t frame;  // the frame count when it was injected (before that frame's step)
    std::string what;
    // The touch point converted back to design coordinates; it stays at the default for events
    // without a position.
    eng::Vec2 design;
};

class ScriptTest : public test::EngineTest {
  protected:
    void SetUp() override {
        // The base set-up comes first and the window size is set on top of it.
        test::EngineTest::SetUp();
        // A window of another shape than the design area, so the conversion matters.
        eng::director().setWindowSize(320, 640);
        // The script hands over window pixels. Converting them back lets the tests compare with
        // the design points they wrote in the script.
        host.touch = [this](eng::TouchPhase phase, eng::Vec2 px) {
            // Indexed by the numeric value of the phase, so the order here must match
            // eng::TouchPhase.
            const char* names[] = {"began", "moved", "ended", "cancelled"};
            inputs.push_back({eng::director().frame(), names[static_cast<int>(phase)],
                              eng::director().viewToDesign(px)});
        };
        // The key code is dropped; only the two edges, down and up, are told apart.
        host.key = [this](eng::KeyCode, bool released) {
            inputs.push_back({eng::director().frame(), released ? "key up" : "key down", {}});
        };
        host.platform = [this](const std::string& text) {
            inputs.push_back({eng::director().frame(), "platform " + text, {}});
        };
        host.quit = [this] { inputs.push_back({eng::director().frame(), "quit", {}}); };
        host.app = [this](bool background) {
            inputs.push_back(
                {eng::director().frame(), background ? "background" : "foreground", {}});
        };
    }

    // The name passed to parse() is what error messages start with, as in "test.script:3".
    void load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(script.parse(text, "test.script", error)) << error;
    }
    // beforeFrame() runs before the step, so a recorded frame number equals the steps already
    // done: the first call records 0, and an event due after 15 steps records 15.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            script.beforeFrame(host);
            eng::director().step();
        }
    }
    // A node centred on `centre` with a 40 x 20 box.
    std::shared_ptr<eng::Node> box(eng::Node& parent, eng::Vec2 centre, const std::string& name,
                                   int tag = eng::kNoTag) {
        auto n = eng::Node::create();
        n->setContentSize({40, 20});
        // With the anchor in the middle, the position is the centre of the box. A child's position
        // counts from the corner of its parent's box, so {20, 10} is the centre of a 40 x 20
        // parent.
        n->setAnchorPoint({0.5f, 0.5f});
        n->setPosition(centre);
        n->setName(name);
        n->setTag(tag);
        // The parent keeps the node from here on, so callers may drop the returned pointer.
        parent.addChild(n);
        return n;
    }
    static void expectNear(eng::Vec2 a, eng::Vec2 b) {
        // Window pixels are whole or not; the round trip keeps design points within one pixel.
        EXPECT_NEAR(a.x, b.x, 2.0) << "x";
        EXPECT_NEAR(a.y, b.y, 2.0) << "y";
    }

    host::Script script;
    // SetUp leaves shot and gate unset; the tests whose scripts use them assign them.
    host::ScriptHost host;
    std::vector<Input> inputs;
};

TEST_F(ScriptTest, BadLinesAreRejectedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{\"tap\": [1, 2]}\n\n{\"tap\": }", "test.script:3: not JSON"},
        {"# comment\n{\"jump\": true}", "test.script:2: unknown key \"jump\""},
        {"{\"at\": 1}", ":1: no command"},
        {"{\"tap\": [1], \"at\": 1}", ":1: a target is"},
        {"{\"tap\": \"a\", \"at\": 1, \"after\": 2}", "\"at\" and \"after\" together"},
        {"{\"tap\": \"a\", \"after\": -1}", "0 or more"},
        {"{\"drag\": \"a\"}", "\"drag\" needs \"to\""},
        {"{\"rub\": \"a\", \"over\": \"b\", \"moves\": 0}", "\"moves\" is a whole number"},
        {"{\"touch\": \"wiggle\", \"x\": 1, \"y\": 2}", "\"touch\" is"},
        {"{\"touch\": \"began\", \"x\": 1}", "needs numbers"},
        {"{\"key\": \"home\"}", "\"key\" is \"back\""},
        {"{\"app\": \"asleep\"}", "\"app\" is \"background\" or \"foreground\""},
        {"{\"shot\": \"\"}", "\"shot\" is a file name"},
        {"{\"tap\": \"a\", \"shot\": \"x.png\"}", "two commands on one line"},
        {"[1, 2]", "one JSON object"},
        // Numbers past a float are refused before conversion.
        {"{\"tap\": [1e39, 2]}", ":1: a target is"},
        {"{\"touch\": \"began\", \"x\": 1, \"y\": -1e300}", "needs numbers"},
        {"{\"tap\": \"a\", \"at\": 1e300}", "at most 10000000"},
    };
    for (const auto& c : cases) {
        host::Script s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, "test.script", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    EXPECT_FALSE(host::Script().load("/nonexistent/voyage.script", error));
    EXPECT_NE(error.find("cannot read the script /nonexistent/voyage.script"), std::string::npos);
}

TEST_F(ScriptTest, TargetsByNameTagPathAndPoint) {
    auto a = box(*scene, {100, 200}, "a");
    auto inner = box(*a, {20, 10}, "", 339);  // at the centre of a's own box
    auto deep = box(*inner, {60, 10}, "b");   // 40 to the right of that
    box(*scene, {500, 500}, "b");             // a later "b" is not the first
    inner->setScale(2);

    struct Case {
        const char* target;
        eng::Vec2 centre;
    } cases[] = {
        {"a", {100, 200}},     {"339", {100, 200}},      // a numeric name finds a tag, depth first
        {"a/339", {100, 200}}, {"a/339/b", {180, 200}},  // scaled by 2 inside the tag-339 node
        {"b", {180, 200}},  // depth first: a's descendant comes before the later sibling
    };
    for (const auto& c : cases) {
        eng::Node* n = host::findNode(*scene, c.target);
        ASSERT_TRUE(n) << c.target;
        eng::Vec2 centre = host::nodeCentre(*n);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-3) << c.target;
        EXPECT_NEAR(centre.y, c.centre.y, 1e-3) << c.target;
    }
    // Tags past the largest int name no node, not the untagged ones (-1) they would wrap to.
    for (const char* missing : {"z", "a/338", "a//339", "a/339/b/c", "/a", "4294967295",
                                "a/4294967295", "2147483648", "99999999999999999999999"}) {
        EXPECT_EQ(host::findNode(*scene, missing), nullptr) << missing;
    }
}

TEST_F(ScriptTest, OneTouchEventPerFrameAtTheDueTimes) {
    box(*scene, {320, 480}, "button");
    // "at" counts from the start of the script and "after" from the end of the previous command. A
    // drag with 2 steps takes four frames: began, two moves and ended.
    load(R"({"tap": "button", "at": 0.5}
{"drag": [100, 100], "to": [200, 300], "steps": 2, "after": 0.1}
{"key": "back"}
{"platform": {"calling_method_name": "onCloseReturn"}}
{"platform": "raw {text"}
{"app": "background", "after": 0}
{"quit": true})");
    run(40);
    ASSERT_TRUE(script.finished());
    // at 0.5 s = after 15 frames; after the tap ended (frame 16), 0.1 s = 3 frames later.
    std::vector<std::pair<uint64_t, std::string>> expected = {
        {15, "began"},
        {16, "ended"},
        {19, "began"},
        {20, "moved"},
        {21, "moved"},
        {22, "ended"},
        // "after" 0 is the same frame, as long as only one input event goes in per frame.
        {23, "key down"},
        {24, "key up"},
        {24, "platform {\"calling_method_name\":\"onCloseReturn\"}"},
        {24, "platform raw {text"},
        {24, "background"},
        {24, "quit"},
    };
    // ASSERT, because the loop below indexes inputs by the expected count.
    ASSERT_EQ(inputs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(inputs[i].frame, expected[i].first) << i;
        EXPECT_EQ(inputs[i].what, expected[i].second) << i;
    }
    expectNear(inputs[0].design, {320, 480});
    expectNear(inputs[2].design, {100, 100});
    // The first of two steps is halfway: x = (100 + 200) / 2 = 150 and y = (100 + 300) / 2 = 200.
    // The second move already reaches the target, where the touch then ends.
    expectNear(inputs[3].design, {150, 200});
    expectNear(inputs[5].design, {200, 300});
}

TEST_F(ScriptTest, RubGoesToAndFroInsideTheSecondBox) {
    box(*scene, {100, 100}, "sponge");
    box(*scene, {400, 600}, "face");
    load(R"({"rub": "sponge", "over": "face", "moves": 4})");
    run(10);
    // One began, four moves and one ended.
    ASSERT_EQ(inputs.size(), 6u);
    EXPECT_EQ(inputs.front().what, "began");
    expectNear(inputs.front().design, {100, 100});
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(inputs[i].what, "moved");
        // The face is 40 x 20 around {400, 600}, so it spans x 380 to 420 and y 590 to 610. The
        // extra 1 allows for the conversion through window pixels.
        EXPECT_GT(inputs[i].design.x, 380 - 1);
        EXPECT_LT(inputs[i].design.x, 420 + 1);
        EXPECT_GT(inputs[i].design.y, 590 - 1);
        EXPECT_LT(inputs[i].design.y, 610 + 1);
        // The first move is left out because the event before it is the touch-down on the sponge.
        // From then on x must change with each move, or the rub would stand still.
        if (i > 1) {
            EXPECT_NE(inputs[i].design.x, inputs[i - 1].design.x);
        }
    }
    EXPECT_EQ(inputs.back().what, "ended");
}

TEST_F(ScriptTest, AMissingTargetIsReportedAndTheScriptGoesOn) {
    TraceRecorder rec;
    box(*scene, {320, 480}, "button");
    load(R"({"tap": "nowhere/7"}
{"tap": "button"})");
    run(5);
    auto errors = rec.ofKind("script_error");
    ASSERT_EQ(errors.size(), 1u);
    // Script lines are counted from 1 in the trace.
    EXPECT_EQ(std::get<long long>(*errors[0].field("line")), 1);
    EXPECT_NE(std::get<std::string>(*errors[0].field("error")).find("nowhere/7"),
              std::string::npos);
    EXPECT_NE(rec.logText().find("script line 1 (tap): no node \"nowhere/7\""), std::string::npos)
        << rec.logText();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].frame, 0u);  // the failed command took no frame
    EXPECT_TRUE(script.finished());
}

TEST_F(ScriptTest, AShotHoldsTheScriptUntilItIsWritten) {
    // Holds the completion callback so that the test decides when the shot counts as written.
    std::function<void(bool)> pendingDone;
    host.shot = [&](const std::string& path, std::function<void(bool)> done) {
        inputs.push_back({eng::director().frame(), "shot " + path, {}});
        pendingDone = std::move(done);
    };
    TraceRecorder rec;
    load(R"({"shot": "a.png"}
{"key": "back"})");
    // Five frames pass without the key going down: only the request for the shot is recorded while
    // its callback is outstanding.
    run(5);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_FALSE(script.finished());
    pendingDone(true);
    // Two frames are enough for the key's down and up, which makes three inputs with the shot.
    run(2);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[1].what, "key down");
    auto shots = rec.ofKind("shot");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(std::get<std::string>(*shots[0].field("path")), "a.png");
    EXPECT_TRUE(std::get<bool>(*shots[0].field("ok")));
}

}  // namespace

namespace {

// A recording's lines: several raw events in one frame all go in at that frame, touches in
// window pixels as they stand, single key edges, and gate answers.
TEST_F(ScriptTest, FrameTimedEventsGoInAtTheirFrameSeveralAFrame) {
    std::vector<eng::Vec2> pixels;
    // Replaces the callback from SetUp so that the pixels are kept unconverted; the design point
    // stays empty here.
    host.touch = [this, &pixels](eng::TouchPhase phase, eng::Vec2 px) {
        const char* names[] = {"began", "moved", "ended", "cancelled"};
        inputs.push_back({eng::director().frame(), names[static_cast<int>(phase)], {}});
        pixels.push_back(px);
    };
    host.gate = [this](bool pass) {
        inputs.push_back({eng::director().frame(), pass ? "gate pass" : "gate fail", {}});
        return true;
    };
    // "frame" names the exact frame, so the limit of one input event per frame doesn't apply:
    // three touches go in at frame 3. A key line with "released" is a single edge, not a press and
    // release.
    load(R"({"frame": 3, "touch": "began", "px": 10.25, "py": 20.5}
{"frame": 3, "touch": "moved", "px": 11, "py": 21}
{"frame": 3, "touch": "moved", "px": 12, "py": 22}
{"frame": 5, "touch": "ended", "px": 12, "py": 22}
{"frame": 5, "key": "back", "released": false}
{"frame": 9, "key": "back", "released": true}
{"frame": 9, "gate": "pass"})");
    run(12);
    ASSERT_TRUE(script.finished());
    std::vector<std::pair<uint64_t, std::string>> expected = {
        {3, "began"},    {3, "moved"},  {3, "moved"},     {5, "ended"},
        {5, "key down"}, {9, "key up"}, {9, "gate pass"},
    };
    ASSERT_EQ(inputs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(inputs[i].frame, expected[i].first) << i;
        EXPECT_EQ(inputs[i].what, expected[i].second) << i;
    }
    // 10.25 and 20.5 are exact in binary floating point, so equality holds only if the script
    // neither rounds nor converts them.
    EXPECT_EQ(pixels[0], eng::Vec2(10.25f, 20.5f));
}

// A "frame" already gone by is an error of its line, and its command is not run: it
// would go in late, in another run than the one written down.
TEST_F(ScriptTest, AFrameThatHasGoneByIsAnErrorOfItsLine) {
    TraceRecorder rec;
    load(R"({"frame": 5, "key": "back", "released": false}
{"frame": 2, "key": "back", "released": true}
{"frame": 6, "key": "back", "released": true})");
    run(8);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].frame, 5u);
    EXPECT_EQ(inputs[0].what, "key down");
    EXPECT_EQ(inputs[1].frame, 6u);
    EXPECT_EQ(inputs[1].what, "key up");
    auto errors = rec.ofKind("script_error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::get<long long>(*errors[0].field("line")), 2);
    EXPECT_NE(std::get<std::string>(*errors[0].field("error")).find("frame 2 has gone by"),
              std::string::npos);
}

}  // namespace
