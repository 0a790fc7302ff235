// The parental gate of the desktop stand-in: before a link leaves the game (a store page,
// the privacy page, the publisher's page) a grown-up answers a small task, as children's
// apps do on a phone. The task's content is random (tap the number written in words,
// among four), drawn as a host overlay over the game; while it is up no touch reaches the
// game. Headless runs answer it from an option instead.
//
//   mode     what a link does
//   pass     goes out at once, traced "gate" "pass" (the headless default)
//   fail     opens nothing, traced "gate" "fail"
//   off      no task; goes out at once, traced "gate" "off"
//   ask      the task comes up in the window (the window's default): the right number
//            passes; a wrong one, "cancel" or the back key fails
//   script   the task stays up until the script's {"gate": "pass"|"fail"} answers it (a
//            recording of a window run replays this way); touches on it are ignored
//
// Its randomness is its own generator, never the game's lrand48, so asking a grown-up
// does not shift the game's random sequence.
#pragma once

#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"
#include "engine/platform/application.h"

namespace eng {
class Renderer;
}

namespace host {

enum class GateMode { Pass, Fail, Off, Ask, Script };
// "pass", "fail", "off", "ask", "script"; false for anything else.
[[nodiscard]] bool parseGateMode(const std::string& text, GateMode& mode);

class ParentalGate {
  public:
    static constexpr int kChoices = 4;
    static constexpr int kSmallest = 11;  // the numbers asked for are two-digit ones
    static constexpr int kLargest = 99;

    explicit ParentalGate(GateMode mode);
    // Takes the link gate back from the application.
    ~ParentalGate();
    ParentalGate(const ParentalGate&) = delete;
    ParentalGate& operator=(const ParentalGate&) = delete;

    // Becomes the application's link gate.
    void install();
    // Runs once per answered task with its outcome (the recorder writes it down).
    void setAnswerObserver(std::function<void(bool passed)> observer) {
        observer_ = std::move(observer);
    }

    GateMode mode() const { return mode_; }
    // A task is up (ask and script modes): it takes every touch and the back key.
    bool takesTouches() const { return !waiting_.empty(); }
    // A touch while the task is up, design points; in ask mode an ended touch on a choice
    // or on "cancel" answers it.
    void touch(eng::TouchPhase phase, eng::Vec2 design);
    // The back key while the task is up: cancels it (fails) in ask mode.
    void backKey();
    // Answers the task now up; false when none is waiting.
    bool answer(bool pass);
    // The task over the game (a renderer overlay).
    void draw(eng::Renderer& renderer) const;

    // The task now up: the number asked for and the choices, left to right, top to bottom.
    int asked() const { return asked_; }
    const std::vector<int>& choices() const { return choices_; }
    // Where a choice (0..kChoices-1) or "cancel" (kChoices) is drawn, design points.
    static eng::Rect buttonBox(int index);

  private:
    struct Waiting {
        std::string url;
        std::function<void(eng::LinkGateOutcome)> decide;
    };
    void ask(const std::string& url, std::function<void(eng::LinkGateOutcome)> decide);
    void newTask();

    GateMode mode_;
    std::function<void(bool)> observer_;
    std::deque<Waiting> waiting_;  // one task at a time; later links wait their turn
    std::mt19937 random_;
    int asked_ = 0;
    std::vector<int> choices_;
};

// "forty-seven": an English number from 0 to 99 in words.
std::string numberInWords(int n);

}  // namespace host
