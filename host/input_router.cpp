// The run's input routing: the overlays first, then the game's event dispatcher.
#include "host/input_router.h"

#include <SDL.h>

#include "engine/director/director.h"
#include "engine/platform/trace.h"
#include "host/parental_gate.h"
#include "host/phone_port.h"
#include "host/recorder.h"

namespace host {
namespace {

constexpr int kTouchId = 0;  // the mouse is finger 0, as are scripted touches

}  // namespace

InputRouter::InputRouter(PhonePort& phone, ParentalGate& gate, Recorder& recorder)
    : phone_(phone), gate_(gate), recorder_(recorder) {}

// The recorder gets the raw window pixels before any routing, so a touch that an overlay takes is
// recorded too. The overlays are asked anew for each phase, so the answer can differ between the
// beginning and the end of one touch.
bool InputRouter::touch(eng::TouchPhase phase, eng::Vec2 px) {
    recorder_.touch(phase, px);
    eng::Vec2 design = eng::director().viewToDesign(px);
    // The interstitial comes first: while it takes touches the gate is not even asked, so at most
    // one of the two flags is true.
    const bool toInterstitial = phone_.takesTouches();
    const bool toGate = !toInterstitial && gate_.takesTouches();
    const bool blocked = toInterstitial || toGate;
    eng::trace("touch", {{"phase", eng::touchPhaseName(phase)},
                         {"id", kTouchId},
                         {"x", design.x},
                         {"y", design.y},
                         {"px", px.x},
                         {"py", px.y},
                         {"blocked", blocked}});
    if (toGate) gate_.touch(phase, design);
    if (blocked) return true;
    // Only touches that get past the overlays reach this flag. An end that an overlay swallows
    // leaves it set, and cancelTouchUnderOverlay() relies on that to know the game is still owed
    // an end.
    if (phase == eng::TouchPhase::Began) touchDown_ = true;
    if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled) touchDown_ = false;
    lastTouch_ = design;
    eng::eventDispatcher().dispatchTouch(phase, kTouchId, design);
    return false;
}

void InputRouter::key(eng::KeyCode code, bool released) {
    recorder_.key(released);
    const bool toInterstitial = phone_.takesTouches();
    const bool toGate = !toInterstitial && gate_.takesTouches();
    const bool blocked = toInterstitial || toGate;
    eng::trace("key", {{"key", "back"}, {"released", released}, {"blocked", blocked}});
    // The gate hears only the release, so one press and release of the key calls backKey() once;
    // the press is still kept from the game.
    if (toGate && released) gate_.backKey();
    if (blocked) return;
    eng::eventDispatcher().dispatchKey(code, released);
}

void InputRouter::cancelTouchUnderOverlay() {
    if (!touchDown_) return;
    const char* by = phone_.takesTouches()  ? "interstitial"
                     : gate_.takesTouches() ? "parental gate"
                                            : nullptr;
    if (!by) return;
    touchDown_ = false;
    eng::trace("touch", {{"phase", "cancelled"},
                         {"id", kTouchId},
                         {"x", lastTouch_.x},
                         {"y", lastTouch_.y},
                         {"by", by}});
    // Dispatched directly, because touch() would find the overlay up and keep the cancel from the
    // game, and would also record it as input. The position is the last one the game was given.
    eng::eventDispatcher().dispatchTouch(eng::TouchPhase::Cancelled, kTouchId, lastTouch_);
}

bool InputRouter::windowEvent(const SDL_Event& e) {
    auto at = [](int x, int y) { return eng::Vec2{static_cast<float>(x), static_cast<float>(y)}; };
    // A press goes on to whoever took its beginning: an overlay's press must reach its
    // end (the gate answers there), and a game's press cancelled under an overlay is over.
    auto pressGoesOn = [this] {
        // For example, a press begins on the game, the gate comes up and the touch is cancelled:
        // press_ is still Game but touchDown_ is false, so the later release is dropped and cannot
        // answer the gate.
        return press_ == Press::Overlay || (press_ == Press::Game && touchDown_);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            press_ = touch(eng::TouchPhase::Began, at(e.button.x, e.button.y)) ? Press::Overlay
                                                                               : Press::Game;
            return true;
        case SDL_MOUSEMOTION:
            if (!(e.motion.state & SDL_BUTTON_LMASK) || !pressGoesOn()) return false;
            touch(eng::TouchPhase::Moved, at(e.motion.x, e.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            if (pressGoesOn()) touch(eng::TouchPhase::Ended, at(e.button.x, e.button.y));
            // Cleared only after the end is routed, since pressGoesOn() reads it.
            press_ = Press::None;
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            // Holding Escape gives one press and one release. This test precedes the key check, so
            // repeats of other keys count as taken too.
            if (e.key.repeat) return true;
            if (k != SDLK_ESCAPE && k != SDLK_BACKSPACE && k != SDLK_AC_BACK) return false;
            key(eng::KeyCode::Back, e.type == SDL_KEYUP);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace host
