// Scripts: JSON lines, one command each, that drive the program like a person would.
//
//   {"tap": T}                          began, then ended a frame later
//   {"drag": T, "to": T, "steps": n}    began on T, n moved events on the way (default 10),
//                                       ended on "to"
//   {"rub": T, "over": T, "moves": n}   began on T, n moved events to and fro inside the box
//                                       of "over" (default 10), ended where the last went
//   {"touch": "began"|"moved"|"ended", "x": X, "y": Y}   one raw touch, design points
//   {"touch": ..., "px": X, "py": Y}    one raw touch in window pixels (origin top left), as
//                                       the window reported it (recordings)
//   {"key": "back"}                     the back key pressed, released a frame later
//   {"key": "back", "released": B}      one edge of the back key only (recordings)
//   {"shot": "file.png"}                screenshot of the next drawn frame (relative to the
//                                       current folder, or absolute)
//   {"platform": V}                     V handed to the game as if the phone side sent it:
//                                       a string as it stands, anything else serialised
//   {"app": "background"|"foreground"}  the application goes to the background or comes
//                                       back (its hooks run, as when a window is minimised)
//   {"gate": "pass"|"fail"}             answers the parental gate now waiting (a script
//                                       with gate lines makes the gate wait for them)
//   {"quit": true}                      ends the program with status 0
//
// Timing: "at": seconds since the start, or "after": seconds after the previous command
// finished (default: after 0), or "frame": N, before the step of frame N (the game's frame
// counter as the trace shows it; it stands still in the background). Commands timed by
// "frame" go in at their frame however many others go in that frame: this is how
// `voyage --record` writes a run down (host/recorder.h), several window events a frame
// included, so that the replay is exact. The script's clock is game time, and keeps running while
// the application is in the background, so a later "foreground" comes when it is due. A
// "shot" while in the background is refused (no frame is drawn there). The guide:
// docs/scripts.md. A target T is a design point [x, y], a node name
// (the first node of that name in the running scene, depth first), or a path of names and
// numeric tags joined by "/" ("girl/339/53": the first segment searched depth first, each
// later one a child of the one before); a node stands for the centre of its bounding box in
// world space. Touches go in one event per frame, through window pixels and back, like
// real input. A target that cannot be found is reported ("script_error" in the trace and a
// log line) and the script goes on. Blank lines and lines starting with "#" are skipped.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/event/event_dispatcher.h"

namespace eng {
class Node;
}

namespace host {

// What a script acts through; the program wires these to its real input and output.
struct ScriptHost {
    // A touch at a window pixel (origin top left), as the window system would report it.
    std::function<void(eng::TouchPhase, eng::Vec2 windowPx)> touch;
    std::function<void(eng::KeyCode, bool released)> key;
    // Captures the next drawn frame into `path`; `done(ok)` runs once it is written.
    std::function<void(const std::string& path, std::function<void(bool ok)> done)> shot;
    // A text for the game's exported entry point.
    std::function<void(const std::string& text)> platform;
    std::function<void()> quit;
    // true: to the background; false: back to the foreground.
    std::function<void(bool background)> app;
    // The script's clock, seconds: game time while the application runs, and on while it
    // is in the background (game time then stands still, as on a phone). Unset: game time.
    std::function<double()> clock;
    // Whether the application is in the background (no frame is drawn then).
    std::function<bool()> inBackground;
    // Answers the parental gate now waiting; false when none is.
    std::function<bool(bool pass)> gate;
};

// A target: a design point or a node path.
struct ScriptTarget {
    std::optional<eng::Vec2> point;
    std::string path;
};

// Finds a node of the running scene by name or "/"-joined path; null when absent.
[[nodiscard]] eng::Node* findNode(eng::Node& root, const std::string& path);
// The centre of the node's bounding box in world space.
eng::Vec2 nodeCentre(const eng::Node& node);
// The node's bounding box in world space.
eng::Rect nodeWorldBox(const eng::Node& node);

class Script {
  public:
    struct Command;

    Script();
    ~Script();
    Script(Script&&) noexcept;
    Script& operator=(Script&&) noexcept;

    // Reads and checks every line; false with a one-line `error` ("FILE:LINE: what") when
    // the file cannot be read or a line is not a valid command.
    [[nodiscard]] bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, const std::string& name, std::string& error);

    // Before each frame's step: starts the commands now due and injects at most one
    // touch event.
    void beforeFrame(ScriptHost& host);
    // Every command has finished.
    bool finished() const;
    size_t commandCount() const;
    // The script holds "gate" lines: the parental gate then waits for them.
    bool answersGates() const;

    // One input event of a running command, given to the host at a frame.
    using Event = std::function<void(ScriptHost&)>;

  private:
    // Starts one command; false when nothing was queued (the command finished at once).
    bool start(const Command& cmd, ScriptHost& host);
    // The design point of a target (and the box a rub goes to and fro in), or nothing
    // (reported) when it cannot be found.
    std::optional<eng::Vec2> resolve(const Command& cmd, const ScriptTarget& t, eng::Rect* box);
    // Each queues the command's input events; false when nothing was queued.
    bool queueTap(const Command& cmd);
    bool queueDrag(const Command& cmd);
    bool queueRub(const Command& cmd);
    bool queueTouch(const Command& cmd);
    bool queueKey(const Command& cmd);
    // A screenshot: the script waits until its capture has finished.
    void startShot(const Command& cmd, ScriptHost& host);
    void fail(const Command& cmd, const std::string& what);

    std::vector<Command> commands_;
    size_t next_ = 0;
    struct ShotState {
        bool pending = false;
        bool completed = false;  // done since the last frame; finishedAt is its time
        double finishedAt = 0;   // game seconds
    };

    double clockNow(const ScriptHost& host) const;

    std::deque<Event> events_;  // the running command's remaining input, one a frame
    double lastFinish_ = 0;     // game seconds at which the previous command finished
    // Shared with the capture's completion, which may outlive a moved-from script.
    std::shared_ptr<ShotState> shot_;
};

}  // namespace host
