// The parental gate: modes, the random task and its overlay.
#include "host/parental_gate.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/render/renderer.h"

namespace host {
namespace {

constexpr eng::Color4 kShadeColour{16, 20, 40, 235};
constexpr eng::Color4 kButtonColour{70, 90, 150, 255};
constexpr eng::Color4 kCancelColour{110, 60, 60, 255};
constexpr eng::Color4 kTextColour{240, 240, 240, 255};
constexpr float kTitlePoints = 34;
constexpr float kPromptPoints = 30;
constexpr float kButtonPoints = 40;
// Layout in design points (640 x 960, y up): two rows of two choices, cancel below.
constexpr float kButtonW = 200, kButtonH = 110;
constexpr float kColumnX[2] = {100, 340};
// With y up, the first row is the upper one: choices 0 and 1 sit at y 430, choices 2 and 3 below
// them at 290.
constexpr float kRowY[2] = {430, 290};
constexpr eng::Rect kCancelBox{220, 140, 200, 80};
constexpr eng::Rect kTitleBox{0, 700, 640, 60};
constexpr eng::Rect kPromptBox{0, 600, 640, 60};

}  // namespace

// Matches the whole word, case included; on false, `mode` keeps the value the caller gave it.
bool parseGateMode(const std::string& text, GateMode& mode) {
    static const std::pair<const char*, GateMode> kModes[] = {{"pass", GateMode::Pass},
                                                              {"fail", GateMode::Fail},
                                                              {"off", GateMode::Off},
                                                              {"ask", GateMode::Ask},
                                                              {"script", GateMode::Script}};
    for (const auto& [name, m] : kModes) {
        if (text == name) {
            mode = m;
            return true;
        }
    }
    return false;
}

std::string numberInWords(int n) {
    static const char* kSmall[] = {"zero",    "one",     "two",       "three",    "four",
                                   "five",    "six",     "seven",     "eight",    "nine",
                                   "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                   "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                  "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Outside 0 to 99 the number comes back as digits, which also keeps both table lookups below
    // in range.
    if (n < 0 || n > 99) return std::to_string(n);
    if (n < 20) return kSmall[n];
    // 47 gives kTens[4], "forty", then "-seven"; 40 has no remainder and stays "forty". The two
    // empty entries are never reached, since numbers under 20 have returned already.
    std::string words = kTens[n / 10];
    if (n % 10) words += std::string("-") + kSmall[n % 10];
    return words;
}

ParentalGate::ParentalGate(GateMode mode) : mode_(mode), random_(std::random_device{}()) {}

ParentalGate::~ParentalGate() {
    // The installed handler captures `this`, so it must not outlive the gate.
    eng::application().setLinkGate({});
}

void ParentalGate::install() {
    eng::application().setLinkGate(
        [this](const std::string& url, std::function<void(eng::LinkGateOutcome)> decide) {
            ask(url, std::move(decide));
        });
}

// Pass, fail and off decide before this returns, without queueing anything or running the answer
// observer. Ask and script keep the callback until answer() takes it from the queue.
void ParentalGate::ask(const std::string& url, std::function<void(eng::LinkGateOutcome)> decide) {
    switch (mode_) {
        case GateMode::Pass:
            decide(eng::LinkGateOutcome::Passed);
            return;
        case GateMode::Fail:
            decide(eng::LinkGateOutcome::Failed);
            return;
        case GateMode::Off:
            decide(eng::LinkGateOutcome::Off);
            return;
        case GateMode::Ask:
        case GateMode::Script:
            break;
    }
    // A size of 1 means nothing was waiting before. A link that joins a longer queue must not
    // change the numbers of the task already up.
    waiting_.push_back({url, std::move(decide)});
    if (waiting_.size() == 1) newTask();
}

void ParentalGate::newTask() {
    std::uniform_int_distribution<int> pick(kSmallest, kLargest);
    asked_ = pick(random_);
    // The asked number goes in first, so it is always among the choices. Draws already present are
    // thrown away; with 89 numbers for four places the loop soon ends.
    choices_ = {asked_};
    while (static_cast<int>(choices_.size()) < kChoices) {
        int other = pick(random_);
        if (std::find(choices_.begin(), choices_.end(), other) == choices_.end())
            choices_.push_back(other);
    }
    // Without the shuffle the right number would always be the first button.
    std::shuffle(choices_.begin(), choices_.end(), random_);
}

bool ParentalGate::answer(bool pass) {
    if (waiting_.empty()) return false;
    // The entry leaves the queue and the next task is made before any callback runs, so a callback
    // that leads back to ask() finds the queue in order. The observer hears the result before the
    // link is decided.
    Waiting w = std::move(waiting_.front());
    waiting_.pop_front();
    if (!waiting_.empty()) newTask();
    if (observer_) observer_(pass);
    w.decide(pass ? eng::LinkGateOutcome::Passed : eng::LinkGateOutcome::Failed);
    return true;
}

eng::Rect ParentalGate::buttonBox(int index) {
    // Index 4 is cancel. Index 2, for example, takes column 0 and row 1: a box at (100, 290).
    if (index >= kChoices) return kCancelBox;
    return {kColumnX[index % 2], kRowY[index / 2], kButtonW, kButtonH};
}

void ParentalGate::touch(eng::TouchPhase phase, eng::Vec2 design) {
    if (mode_ != GateMode::Ask || waiting_.empty() || phase != eng::TouchPhase::Ended) return;
    // The bound is inclusive so that the last round tests the cancel box.
    for (int i = 0; i <= kChoices; ++i) {
        if (!buttonBox(i).contains(design)) continue;
        // Testing `i` first keeps cancel from reading past the choices and makes it a failed
        // answer.
        answer(i < kChoices && choices_[i] == asked_);
        // Stop here: answer() may already have put up the next task, and one touch must not answer
        // both.
        return;
    }
}

void ParentalGate::backKey() {
    if (mode_ == GateMode::Ask && !waiting_.empty()) answer(false);
}

void ParentalGate::draw(eng::Renderer& renderer) const {
    if (waiting_.empty()) return;
    const eng::Size design = eng::director().designSize();
    // Painted first, since the later calls draw over it.
    renderer.fillRect({0, 0, design.width, design.height}, kShadeColour);
    renderer.drawText("For grown-ups", kTitleBox, kTextColour, kTitlePoints);
    renderer.drawText("Tap " + numberInWords(asked_) + " to leave the game", kPromptBox,
                      kTextColour, kPromptPoints);
    for (int i = 0; i < kChoices && i < static_cast<int>(choices_.size()); ++i) {
        renderer.fillRect(buttonBox(i), kButtonColour);
        renderer.drawText(std::to_string(choices_[i]), buttonBox(i), kTextColour, kButtonPoints);
    }
    renderer.fillRect(kCancelBox, kCancelColour);
    renderer.drawText("cancel", kCancelBox, kTextColour, kPromptPoints);
}

}  // namespace host
