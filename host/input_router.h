// The run's input on its way to the game: touches in window pixels and the back key,
// from the window's own SDL events or from a script, each traced and recorded, and taken
// from the game while the interstitial or the parental gate is up.
//
//   the window's press began on   its moves and its end go to
//   the game                      the game, until an overlay that comes up cancels it
//   an overlay (gate, advert)     the overlay that took it (the gate answers at the end)
//   outside the window            nowhere (no beginning was seen)
#pragma once

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"

union SDL_Event;

namespace host {

class ParentalGate;
class PhonePort;
class Recorder;

class InputRouter {
  public:
    InputRouter(PhonePort& phone, ParentalGate& gate, Recorder& recorder);

    // One touch at a window pixel, as the window system or the script reports it:
    // converted to design points and dispatched, unless the interstitial or the parental
    // gate takes it. True when one of them took it.
    bool touch(eng::TouchPhase phase, eng::Vec2 px);
    void key(eng::KeyCode code, bool released);
    // An interstitial or a parental gate that comes up over a touch in progress takes it
    // from the game.
    void cancelTouchUnderOverlay();
    // One of the window's events: the left mouse button as finger 0, Escape, Backspace
    // and the Android back key as the back key. False for any event it does not take.
    bool windowEvent(const SDL_Event& event);

  private:
    enum class Press { None, Game, Overlay };  // who took the window's press in progress

    PhonePort& phone_;
    ParentalGate& gate_;
    Recorder& recorder_;
    bool touchDown_ = false;  // finger 0 is down as far as the game knows
    eng::Vec2 lastTouch_;     // design points
    Press press_ = Press::None;
};

}  // namespace host
