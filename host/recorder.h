// The recorder: `voyage --record FILE` writes the run's input as a script that
// `--script FILE` replays to the same trace, frame for frame. Every line is one raw input
// event stamped with the frame it went in at ("frame": the game's frame counter, as the
// trace shows it), so several events of one frame (a window delivers a press and a move
// together) replay in that same frame:
//
//   {"frame": 212, "touch": "began", "px": 504.0, "py": 739.5}   a touch, window pixels
//   {"frame": 219, "key": "back", "released": false}              the back key, one edge
//   {"frame": 300, "app": "background"}                           minimised / restored
//   {"frame": 301, "platform": "{\"calling_method_name\":...}"}   a scripted phone message
//   {"frame": 340, "gate": "pass"}                                a parental gate answered
//   {"frame": 420, "quit": true}                                  the run's end
//
// The first lines are comments naming the options the run was made with; replay with the
// same options (window size above all: touches are in its pixels) and a fresh --data
// folder. Lines are flushed as they are written, so a crash keeps what came before it.
#pragma once

#include <cstdio>
#include <string>

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"

namespace host {

class Recorder {
  public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Creates (truncates) the file and writes `header` as comment lines; false with
    // `error` set when it cannot be written.
    [[nodiscard]] bool open(const std::string& path, const std::string& header, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    void close();

    void touch(eng::TouchPhase phase, eng::Vec2 windowPx);
    void key(bool released);
    void app(bool background);
    void platform(const std::string& text);
    void gate(bool passed);
    void quit();

  private:
    void line(const std::string& command);

    std::FILE* file_ = nullptr;
};

}  // namespace host
