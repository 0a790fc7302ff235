// The window's own input path: real mouse and key events pushed into SDL's queue (the
// dummy video driver, a hidden window) and polled as the frame loop polls them, routed
// to the parental gate while it is up and to the game otherwise.
#include "host/input_router.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/application.h"
#include "engine/platform/trace.h"
#include "host/parental_gate.h"
#include "host/phone_side.h"
#include "host/recorder.h"
#include "tests/support/platform_test_support.h"
#include "tests/support/engine_fixture.h"

namespace {

constexpr int kWindowW = 720, kWindowH = 1280;

class WindowInput : public test::EngineTest {
  protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        eng::director().setWindowSize(kWindowW, kWindowH);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
        window = SDL_CreateWindow("input test", 0, 0, kWindowW, kWindowH, SDL_WINDOW_HIDDEN);
        if (!window) GTEST_SKIP() << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        eng::setTraceSink([this](std::string_view kind, std::span<const eng::TraceField> fields) {
            if (kind != "gate") return;
            for (const eng::TraceField& f : fields) {
                if (f.key == "outcome") outcomes.push_back(std::get<std::string>(f.value));
            }
        });
        gate.install();
        // Links really launch, through a stand-in that notes each one.
        opened = dir / "opened";
        platform_test::writeFile(dir / "launch", "#!/bin/sh\necho \"$1\" >> '" + opened + "'\n");
        std::filesystem::permissions(dir / "launch", std::filesystem::perms::owner_all);
        eng::application().setLauncher(dir / "launch");
        eng::application().setLaunchUrls(true);
    }
    // The links the stand-in launcher was given (it runs detached: give it time).
    std::string openedLinks(bool expectOne) {
        for (int i = 0; expectOne && i < 200 && !std::filesystem::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void TearDown() override {
        eng::setTraceSink({});
        eng::application().setLaunchUrls(false);
        eng::application().setLauncher("xdg-open");
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        test::EngineTest::TearDown();
    }

    // A left click at a design point, as the window system delivers it: a press, a move
    // with the button held, a release, in window pixels; then the queue polled as the
    // frame loop polls it.
    void click(eng::Vec2 design) {
        press(SDL_MOUSEBUTTONDOWN, design);
        SDL_Event m{};
        const eng::Vec2 px = eng::director().designToView(design);
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = SDL_GetWindowID(window);
        m.motion.state = SDL_BUTTON_LMASK;
        m.motion.x = static_cast<int>(px.x) + 1;
        m.motion.y = static_cast<int>(px.y);
        SDL_PushEvent(&m);
        press(SDL_MOUSEBUTTONUP, design);
        poll();
    }
    // One edge of the left button at a design point, into SDL's queue.
    void press(Uint32 type, eng::Vec2 design) {
        const eng::Vec2 px = eng::director().designToView(design);
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<int>(px.x);
        e.button.y = static_cast<int>(px.y);
        SDL_PushEvent(&e);
    }
    void backKey() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
        poll();
    }
    void poll() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) router.windowEvent(e);
    }
    eng::Vec2 centreOf(int index) const {
        const eng::Rect box = host::ParentalGate::buttonBox(index);
        return {box.midX(), box.midY()};
    }
    // The choice showing the number asked for, or one showing another.
    int choiceIndex(bool right) const {
        const auto& c = gate.choices();
        for (int i = 0; i < static_cast<int>(c.size()); ++i) {
            if ((c[i] == gate.asked()) == right) return i;
        }
        return -1;
    }

    platform_test::ScratchDir dir;
    std::string opened;
    SDL_Window* window = nullptr;
    host::ParentalGate gate{host::GateMode::Ask};
    host::PhoneSide phone;
    host::Recorder recorder;
    host::InputRouter router{phone, gate, recorder};
    std::vector<std::string> outcomes;
};

TEST_F(WindowInput, ClicksAnswerTheParentalGateBothWays) {
    enum class Button { Right, Cancel, Wrong };
    struct Case {
        const char* what;
        Button button;
        const char* outcome;
    };
    const Case cases[] = {
        {"the number asked for", Button::Right, "pass"},
        {"cancel", Button::Cancel, "fail"},
        {"another number", Button::Wrong, "fail"},
    };
    for (const Case& c : cases) {
        outcomes.clear();
        eng::application().openUrl("https://example.org/store");
        ASSERT_TRUE(gate.takesTouches()) << c.what;
        click(centreOf(c.button == Button::Cancel ? host::ParentalGate::kChoices
                                                  : choiceIndex(c.button == Button::Right)));
        EXPECT_FALSE(gate.takesTouches()) << c.what << ": the click did not answer the gate";
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome}) << c.what;
        const bool passed = std::string(c.outcome) == "pass";
        EXPECT_EQ(openedLinks(passed), passed ? "https://example.org/store\n" : "") << c.what;
        std::filesystem::remove(opened);
    }
}

TEST_F(WindowInput, APressStaysWithWhatTookItsBeginning) {
    std::vector<eng::TouchPhase> seen;
    auto listener = eng::TouchListener::create();
    listener->onBegan = [&](const eng::Touch&) {
        seen.push_back(eng::TouchPhase::Began);
        return true;
    };
    listener->onEnded = [&](const eng::Touch&) { seen.push_back(eng::TouchPhase::Ended); };
    eng::eventDispatcher().addListenerFixed(listener, 1);

    // Pressed on the right answer, the gate closed by the back key while the button is
    // held: the release answers nothing more and the game never sees that press.
    eng::application().openUrl("https://example.org/privacy");
    ASSERT_TRUE(gate.takesTouches());
    press(SDL_MOUSEBUTTONDOWN, centreOf(choiceIndex(true)));
    poll();
    backKey();
    press(SDL_MOUSEBUTTONUP, centreOf(choiceIndex(true)));
    poll();
    EXPECT_FALSE(gate.takesTouches());
    EXPECT_EQ(outcomes, std::vector<std::string>{"fail"});
    EXPECT_TRUE(seen.empty());

    // With the gate gone, a click is the game's again, its press and its end.
    click({320, 480});
    EXPECT_EQ(seen, (std::vector<eng::TouchPhase>{eng::TouchPhase::Began, eng::TouchPhase::Ended}));
    eng::eventDispatcher().removeListener(listener);
}

}  // namespace
