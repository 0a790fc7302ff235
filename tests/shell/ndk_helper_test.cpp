// The native message bridge: exact outgoing texts, the banner answer, next-frame routing to
// live targets only, first registration wins, group removal, the number texts, and the
// entry point's parse-error line. A recording platform method stands in for the phone.
#include "shell/ndk_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director/main_queue.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "shell/banner_scale.h"
#include "tests/support/engine_fixture.h"

namespace {

// What handlers saw, kept outside the targets so a released target can be checked.
struct Call {
    // The label rather than a pointer, so the record stays readable after the target is gone.
    std::string target;
    // The director's frame while the handler ran; tests compare it with the frame of arrival.
    uint64_t frame;
    NDKValue::Ptr data;  // a copy of the pointer: the data must outlive the call
};
// Shared by all targets of the file, so SetUp empties it before each test.
std::vector<Call> calls;

class Target : public eng::Node {
  public:
    explicit Target(std::string label = "t") : label_(std::move(label)) {}
    bool init() { return true; }
    // Matches the handler form the bridge calls: the target as a node, and the data as an untyped
    // pointer to an NDKValue, or null when the message had no params. The value is copied into a
    // new object that the record owns.
    void onAnswer(eng::Node* node, void* data) {
        EXPECT_EQ(node, this);
        NDKValue::Ptr copy;
        if (data) copy = std::make_shared<NDKValue>(*static_cast<NDKValue*>(data));
        calls.push_back({label_, eng::director().frame(), copy});
    }

  private:
    std::string label_;
};

class BridgeTest : public test::EngineTest {
  protected:
    // The selector list and the settings outlive a single test. An entry left from an earlier test
    // would come first in the list and win over one registered here under the same name.
    void SetUp() override {
        EngineTest::SetUp();
        calls.clear();
        NDKHelper::selectorList.clear();
        // Takes the place of the phone's receiving method: what the bridge sends lands in sent.
        // The lambda holds this fixture, so TearDown clears the registry.
        eng::nativeRegistry().registerStaticMethod(
            kNDKPlatformClass, kNDKPlatformMethod, kNDKPlatformSignature,
            [this](const std::string& text) { sent.push_back(text); });
        // Known starting values, so a later 90 or true can only come from the message under test.
        eng::settings().setInt("adData", 0);
        eng::settings().setBool("scaleY", false);
        eng::setLogToStderr(false);
    }
    void TearDown() override {
        eng::setLogToStderr(true);
        eng::nativeRegistry().clear();
        NDKHelper::selectorList.clear();
        EngineTest::TearDown();
    }

    // The target has two owners afterwards, the scene and the returned pointer. Both must let go
    // before it is released.
    std::shared_ptr<Target> addTarget(const std::string& label = "t") {
        auto t = std::make_shared<Target>(label);
        scene->addChild(t);
        return t;
    }
    void registerAnswer(const std::string& group, const std::string& name, Target* target) {
        NDKHelper::AddSelector(group, name, &Target::onAnswer, target);
    }
    // As the phone side answers.
    static void deliver(const std::string& text) {
        eng::NativeEnv env;
        eng::NativeObject caller;
        eng::NativeString json{text};
        // JNI finds a native method by a name built from package, class and method, so this name
        // must change together with the Java side.
        Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
            &env, &caller, &json);
    }

    std::vector<std::string> sent;
};

TEST_F(BridgeTest, OutgoingTextsAreCompactAndAscii) {
    struct Case {
        const char* name;
        NDKValue::Ptr params;
        const char* expected;
    } cases[] = {
        {"showAd", nullptr, R"({"calling_method_name":"showAd"})"},
        {"loadAdMobBanner", NDKValue::dictionary({{"bundleid", NDKValue::string("loadADMob")}}),
         R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
        {"savePhoto", NDKValue::string("caf\xc3\xa9"),
         R"({"calling_method_name":"savePhoto","calling_method_params":"caf\u00E9"})"},
        {"x", NDKValue::array({NDKValue::string("a"), nullptr, NDKValue::dictionary()}),
         R"({"calling_method_name":"x","calling_method_params":["a",{}]})"},
    };
    for (const auto& c : cases) {
        sent.clear();
        SendMessageWithParams(c.name, c.params);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0], c.expected);
    }
    sent.clear();
    // An empty name is no message, so nothing goes out.
    SendMessageWithParams("");
    EXPECT_TRUE(sent.empty());
}

// A "bundleid" in the params marks a banner answer. It is handled before deliver returns: 90 goes
// to "adData", "scaleY" turns true and "hideAd" is sent. The registered name is still needed, but
// its handler is bypassed.
TEST_F(BridgeTest, BannerAnswerStoresHeightAndHidesAdWithoutCallingHandler) {
    auto target = addTarget();
    registerAnswer("bannerSel", "returnFromBanner", target.get());
    deliver(
        R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
    EXPECT_EQ(eng::settings().getInt("adData"), 90);
    EXPECT_TRUE(eng::settings().getBool("scaleY"));
    EXPECT_EQ(sent, std::vector<std::string>{R"({"calling_method_name":"hideAd"})"});
    // A queued handler would run on the first of these frames, so three are enough to show that
    // none was queued.
    frames(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(BridgeTest, AnswerWithoutBundleidRunsHandlerOnTheNextFrame) {
    auto target = addTarget();
    registerAnswer("bannerSel", "returnFromBanner", target.get());

    // Arriving between frames.
    uint64_t arrival = eng::director().frame();
    // The handler must not run inside this call. Coming from the phone side, it waits for the main
    // loop's next frame.
    deliver(R"({"calling_method_name":"returnFromBanner"})");
    EXPECT_TRUE(calls.empty());
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, arrival + 1);
    // No params in the message means a null pointer, which handlers have to expect.
    EXPECT_EQ(calls[0].data, nullptr);

    // Arriving inside a frame (as the host hands it over at the start of one): not the
    // same frame, the one after.
    eng::mainQueue().post([] {
        // Empty params hold no "bundleid", so this too takes the handler's way and not the
        // banner's.
        deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{}})");
    });
    // This frame runs the posted delivery. If it is frame 5, the handler must wait for frame 6,
    // hence the count still at 1 below.
    frames(1);
    uint64_t arrivalFrame = eng::director().frame();
    EXPECT_EQ(calls.size(), 1u);
    frames(1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].frame, arrivalFrame + 1);
    EXPECT_EQ(sent, std::vector<std::string>{});  // no banner answer, no "hideAd"
    EXPECT_FALSE(eng::settings().getBool("scaleY"));
}

TEST_F(BridgeTest, NameRegisteredTwiceRunsOnlyTheFirst) {
    auto first = addTarget("first");
    auto second = addTarget("second");
    registerAnswer("AdSelectors", "returnFromAD", first.get());
    registerAnswer("AdSelectors", "returnFromAD", second.get());
    deliver(R"({"calling_method_name":"returnFromAD"})");
    // One frame more than a handler needs, so a late call to the second target would show as well.
    frames(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, "first");
}

// In turn: a name nobody registered, a number as the name, no name at all, and a list instead of
// an object. The third carries a "bundleid", which shows that a height without a known name
// changes no setting.
TEST_F(BridgeTest, UnknownOrMissingNamesAreDropped) {
    auto target = addTarget();
    registerAnswer("AdSelectors", "returnFromAD", target.get());
    for (const char* text :
         {R"({"calling_method_name":"onCloseReturn"})", R"({"calling_method_name":7})",
          R"({"calling_method_params":{"bundleid":"90"}})", R"([1,2])"}) {
        deliver(text);
    }
    frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(eng::settings().getBool("scaleY"));
}

TEST_F(BridgeTest, GroupRemovalMovesTheLastIntoEachFreedPlace) {
    auto t = addTarget();
    registerAnswer("A", "a1", t.get());
    registerAnswer("B", "b1", t.get());
    registerAnswer("A", "a2", t.get());
    registerAnswer("A", "a3", t.get());
    registerAnswer("B", "b2", t.get());
    // After a2 is removed, a3 sits in its place and belongs to the group too, so that place must
    // be looked at again or a3 would survive. The order of registration is not kept: b2 ends up
    // ahead of b1.
    NDKHelper::RemoveSelectorsInGroup("A");
    std::vector<std::string> left;
    for (const auto& node : NDKHelper::selectorList) left.push_back(node.getName());
    // [a1 b1 a2 a3 b2] -> b2 into a1's place, a3 into a2's, then a3 goes.
    EXPECT_EQ(left, (std::vector<std::string>{"b2", "b1"}));
    NDKHelper::RemoveSelectorsInGroup("B");
    EXPECT_TRUE(NDKHelper::selectorList.empty());
    NDKHelper::RemoveAtIndex(5);  // out of range: nothing
}

TEST_F(BridgeTest, IncomingValuesArriveAsTexts) {
    auto target = addTarget();
    registerAnswer("g", "returnFromAD", target.get());
    deliver(R"({"calling_method_name":"returnFromAD","calling_method_params":)"
            R"({"yes":true,"no":false,"n":7,"neg":-12,"r":2.5,"gone":null,"list":[1,null,"x"],)"
            R"("big":1e20,"pi":3.14159265,"whole":1.0,"inner":{"k":"\u00e9"}}})");
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    const NDKValue& data = *calls[0].data;
    ASSERT_TRUE(data.isDictionary());
    // Booleans become "1" and "0". Reals keep six significant digits and lose an empty fraction,
    // as a C++ stream prints them: 3.14159265 gives "3.14159" and 1.0 gives "1".
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {{"yes", "1"}, {"no", "0"},      {"n", "7"},        {"neg", "-12"},
                 {"r", "2.5"}, {"big", "1e+20"}, {"pi", "3.14159"}, {"whole", "1"}};
    for (const auto& c : cases) EXPECT_EQ(data.getText(c.key, "<none>"), c.text) << c.key;
    // A JSON null is dropped, so a handler sees it as a missing key.
    EXPECT_EQ(data.get("gone"), nullptr);
    EXPECT_EQ(data.members().size(), 10u);  // every key but "gone"
    const auto& list = data.get("list")->elements();
    // Nulls vanish from lists as well, and later elements move up: "x" stands third in the message
    // but at index 1 here.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->text(), "1");
    EXPECT_EQ(list[1]->text(), "x");
    EXPECT_EQ(data.get("inner")->getText("k"), "\xc3\xa9");
}

TEST_F(BridgeTest, MalformedMessageWritesOneLineToStderr) {
    auto target = addTarget();
    registerAnswer("g", "returnFromAD", target.get());
    // SetUp silenced the log on stderr, but this test reads that very output.
    eng::setLogToStderr(true);
    struct Case {
        const char* text;
        const char* prefix;
    } cases[] = {{"{not json", "error: on line 1: "},
                 {"{\n\"calling_method_name\":\n\"returnFromAD\",,\n}", "error: on line 3: "},
                 {"", "error: on line 1: "}};
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        deliver(c.text);
        std::string err = testing::internal::GetCapturedStderr();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(err.rfind(c.prefix, 0), 0u) << err;
        EXPECT_GT(err.size(), std::string(c.prefix).size()) << "the parser's text follows";
        // The first newline must also be the last character.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "exactly one line: " << err;
    }
    frames(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(BridgeTest, TargetReleasedBeforeTheNextFrameGetsNothing) {
    auto target = addTarget();
    registerAnswer("AdSelectors", "onCloseReturn", target.get());
    deliver(R"({"calling_method_name":"onCloseReturn","calling_method_params":{"a":"b"}})");
    // Delivered while the target was alive, the call is already queued. This drops the scene's
    // share and the reset below the last one, so the queued call must notice that its target is
    // gone.
    target->removeFromParent();
    target.reset();  // the scene was replaced and released
    frames(2);
    EXPECT_TRUE(calls.empty());
    // The entry stays until its group is cleared; later messages are dropped too.
    ASSERT_EQ(NDKHelper::selectorList.size(), 1u);
    // The entry does not keep its target alive: once the owners let go, it answers null.
    EXPECT_EQ(NDKHelper::selectorList[0].getTarget(), nullptr);
    deliver(R"({"calling_method_name":"onCloseReturn"})");
    frames(2);
    EXPECT_TRUE(calls.empty());
}

// Heights arrive as texts or as JSON numbers and booleans, and all end as a whole number from 0 to
// kMaxBannerHeightPx: "120px" gives 120, 90.7 gives 90, -3.5 gives 0.
TEST_F(BridgeTest, BannerHeightTooLongForAnIntegerSaturates) {
    auto target = addTarget();
    registerAnswer("bannerSel", "returnFromBanner", target.get());
    struct Case {
        const char* bundleid;  // JSON text of the member
        long long stored;
    } cases[] = {{R"("99999999999999999999999999")", kMaxBannerHeightPx},
                 {R"("abc")", 0},
                 {R"("120px")", 120},
                 {"64", 64},
                 // A real or a boolean is read as its text would be: the whole part, "1".
                 {"90.0", 90},
                 {"90.7", 90},
                 {"1e300", kMaxBannerHeightPx},
                 {"-3.5", 0},
                 {"true", 1},
                 {"false", 0}};
    for (const auto& c : cases) {
        sent.clear();
        // The member is pasted in as raw JSON, so 64 stays a number while "abc" brings its own
        // quotes.
        deliver(
            std::string(
                R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":)") +
            c.bundleid + "}}");
        EXPECT_EQ(eng::settings().getInt("adData"), c.stored) << c.bundleid;
        // Every banner answer sends its one "hideAd", even when the height comes out as 0.
        EXPECT_EQ(sent.size(), 1u);
    }
    // A saturated height is no banner for the squeeze.
    EXPECT_EQ(bannerScale(kMaxBannerHeightPx, deviceSceneHeight()), 1.0);
}

}  // namespace
