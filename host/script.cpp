// The script runner: parses the JSON lines up front, then feeds the due commands in as
// input, one touch event per frame.
//
// In this file, in order:
//   targets              node paths and tags, a node's box and centre
//   commands             the command record, target and count checks
//   one parser per ...   the parsers, the command table (name, kind, parser), timing
//   the script           load, parse, beforeFrame (what is due), starting each kind
#include "host/script.h"

#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/platform/trace.h"

namespace host {
namespace {

constexpr int kDefaultSteps = 10;      // moved events of a drag or a rub
constexpr double kTimeEpsilon = 1e-6;  // seconds; a command due "now" is not a frame late
// A rub over a bare point goes to and fro inside a box this wide and high (design points).
constexpr float kPointRubBox = 40;

// Owns one reference to a parsed document. Values from json_object_get and json_array_get are
// borrowed from it, so they are never wrapped in a JsonPtr and must not outlive it.
struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// An empty text is not numeric. The lambda takes unsigned char because std::isdigit is undefined
// for negative char values, which bytes of a UTF-8 name can be.
bool isNumeric(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// The tag a numeric segment names: digits only, at most the largest int. Anything past it
// names no tag (atoi would wrap it, to -1 say, the tag of every untagged node).
std::optional<int> tagOf(const std::string& segment) {
    if (!isNumeric(segment)) return std::nullopt;
    long long value = 0;
    // The limit is checked after every digit, so value is at most the largest int before the next
    // multiplication and cannot overflow long long, however long the segment is.
    for (unsigned char c : segment) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return static_cast<int>(value);
}

// Empty segments in front or in the middle are kept ("a//b" gives "a", "", "b") so that findNode
// can refuse them. A single trailing slash adds no segment: "a/" gives just "a".
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/')) parts.push_back(part);
    return parts;
}

// Pre-order search below `node`, which is never matched itself: a child is tested before its own
// descendants, and those before its next sibling. With byTag set only `tag` is compared, otherwise
// only `name`.
eng::Node* findDepthFirst(eng::Node& node, const std::string& name, bool byTag, int tag) {
    for (const auto& child : node.children()) {
        if (!child) continue;
        if (byTag ? child->tag() == tag : child->name() == name) return child.get();
        if (eng::Node* found = findDepthFirst(*child, name, byTag, tag)) return found;
    }
    return nullptr;
}

// One segment below `node`: a child of that name, else (numeric) of that tag.
eng::Node* childFor(const eng::Node& node, const std::string& segment) {
    // The name wins over the tag: for segment "12" a child named "12" is taken even if another
    // child has tag 12.
    if (eng::Node* byName = node.getChildByName(segment)) return byName;
    if (auto tag = tagOf(segment)) return node.getChildByTag(*tag);
    return nullptr;
}

// JSON_ENCODE_ANY lets a bare number, string or boolean be written as well as an object or array.
// A value that cannot be encoded gives an empty text. Jansson hands over the buffer, hence the
// free.
std::string dumpCompact(const json_t* value) {
    char* text = json_dumps(value, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_ENCODE_ANY);
    std::string out = text ? text : "";
    std::free(text);
    return out;
}

}  // namespace

// ---- targets ----

eng::Node* findNode(eng::Node& root, const std::string& path) {
    // The first segment may lie at any depth below root, while each later one must be a direct
    // child of the node before it. For "menu/3" the first "menu" found decides: if it has no child
    // "3", the result is null and no other "menu" is tried.
    std::vector<std::string> parts = splitPath(path);
    if (parts.empty() ||
        std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) {
        return nullptr;
    }
    eng::Node* node = findDepthFirst(root, parts[0], false, 0);
    if (!node) {
        // Tags are tried only after the whole tree has been searched by name, so a deeply nested
        // node named "7" beats a shallow one with tag 7.
        if (auto tag = tagOf(parts[0])) node = findDepthFirst(root, parts[0], true, *tag);
    }
    for (size_t i = 1; node && i < parts.size(); ++i) node = childFor(*node, parts[i]);
    return node;
}

// boundingBox is in the parent's coordinates, so it is the parent's transform, not the node's own,
// that takes it to the world. A node without a parent keeps its box as it is.
eng::Rect nodeWorldBox(const eng::Node& node) {
    eng::Rect box = node.boundingBox();
    if (const eng::Node* parent = node.parent()) {
        box = parent->nodeToWorldTransform().applyToRect(box);
    }
    return box;
}

eng::Vec2 nodeCentre(const eng::Node& node) {
    eng::Rect box = nodeWorldBox(node);
    return {box.midX(), box.midY()};
}

// ---- commands ----

enum class Kind { Tap, Drag, Rub, Touch, Key, Shot, Platform, App, Gate, Quit };

// One parsed line. The parsers fill only the fields their kind uses; the rest keep these defaults.
// `frame` excludes both `at` and `after`, and those two exclude each other.
struct Script::Command {
    int line = 0;
    Kind kind = Kind::Tap;
    std::string name;  // the command's key, for messages
    // Seconds on the script's clock, counted from its zero; when empty, the command is timed by
    // `after`, unless `frame` is set.
    std::optional<double> at;
    std::optional<uint64_t> frame;  // due when the game's frame counter reaches it
    // Seconds since the previous command finished. With the default 0, a line without timing is
    // due as soon as the one before it is done.
    double after = 0;
    ScriptTarget target;  // tap, drag, rub
    ScriptTarget second;  // drag "to", rub "over"
    // Moved events to send: "steps" of a drag or "moves" of a rub.
    int count = kDefaultSteps;
    eng::TouchPhase phase = eng::TouchPhase::Began;
    eng::Vec2 point;               // touch
    bool windowPixels = false;     // touch: `point` is in window pixels, not design points
    std::optional<bool> released;  // key: one edge only (a recording's raw key)
    std::string text;              // shot path, platform text
    bool background = false;       // app
    bool pass = false;             // gate
};

namespace {

// The kinds that put events in the queue. beforeFrame uses this to hold a command timed in seconds
// back to the next frame once an input event has gone in.
bool injectsInput(Kind k) {
    return k == Kind::Tap || k == Kind::Drag || k == Kind::Rub || k == Kind::Touch ||
           k == Kind::Key;
}

// Points far off the design area are still touches, but past this they are no use and,
// past a float, undefined to convert.
constexpr double kFarthestPoint = 1e6;  // design points or window pixels, either way
constexpr double kLatestSecond = 1e7;   // seconds of "at" and "after": about 115 days

// Jansson's type checks are false for a null pointer, so a missing key or array element fails here
// and callers need no check of their own. The limit itself is allowed: 1000000 passes, 1000001
// does not.
bool isPoint(const json_t* v) {
    return json_is_number(v) && std::fabs(json_number_value(v)) <= kFarthestPoint;
}

// Fills exactly one of out.point and out.path, the two forms resolve tells apart later. A path is
// not looked up here, since the node may not exist until the command starts.
bool parseTarget(const json_t* v, ScriptTarget& out, std::string& error) {
    if (json_is_array(v) && json_array_size(v) == 2 && isPoint(json_array_get(v, 0)) &&
        isPoint(json_array_get(v, 1))) {
        out.point = eng::Vec2(static_cast<float>(json_number_value(json_array_get(v, 0))),
                              static_cast<float>(json_number_value(json_array_get(v, 1))));
        return true;
    }
    if (json_is_string(v) && json_string_length(v) > 0) {
        out.path = json_string_value(v);
        return true;
    }
    error =
        "a target is [x, y] in design points (at most 1000000 either way) or a node name or "
        "path";
    return false;
}

// A missing key is no error and leaves the default in `out`. The range is checked on Jansson's
// wide integer before the cast to int, and the lower bound of 1 keeps queueDrag from dividing by
// zero.
bool parseCount(const json_t* cmd, const char* key, int& out, std::string& error) {
    const json_t* v = json_object_get(cmd, key);
    if (!v) return true;
    if (!json_is_integer(v) || json_integer_value(v) < 1 || json_integer_value(v) > 10000) {
        error = std::string("\"") + key + "\" is a whole number from 1 to 10000";
        return false;
    }
    out = static_cast<int>(json_integer_value(v));
    return true;
}

// ---- one parser per command: (the line's object, the command's value) -> fields ----

bool needSecond(const json_t* obj, const char* key, Script::Command& c, std::string& error) {
    // The message uses c.name, so parseCommand has to set the name before it calls a parser. A
    // drag without its end reads: "drag" needs "to".
    const json_t* s = json_object_get(obj, key);
    if (!s) {
        error = "\"" + c.name + "\" needs \"" + key + "\"";
        return false;
    }
    return parseTarget(s, c.second, error);
}

bool parseTap(const json_t*, const json_t* v, Script::Command& c, std::string& error) {
    return parseTarget(v, c.target, error);
}

// The && chain stops at the first failure, so `error` describes that one and is not overwritten by
// a later check.
bool parseDrag(const json_t* obj, const json_t* v, Script::Command& c, std::string& error) {
    return parseTarget(v, c.target, error) && needSecond(obj, "to", c, error) &&
           parseCount(obj, "steps", c.count, error);
}

bool parseRub(const json_t* obj, const json_t* v, Script::Command& c, std::string& error) {
    return parseTarget(v, c.target, error) && needSecond(obj, "over", c, error) &&
           parseCount(obj, "moves", c.count, error);
}

bool parseTouch(const json_t* obj, const json_t* v, Script::Command& c, std::string& error) {
    std::string phase = json_is_string(v) ? json_string_value(v) : "";
    if (phase == "began") {
        c.phase = eng::TouchPhase::Began;
    } else if (phase == "moved") {
        c.phase = eng::TouchPhase::Moved;
    } else if (phase == "ended") {
        c.phase = eng::TouchPhase::Ended;
    } else {
        error = "\"touch\" is \"began\", \"moved\" or \"ended\"";
        return false;
    }
    const json_t* x = json_object_get(obj, "x");
    const json_t* y = json_object_get(obj, "y");
    const json_t* px = json_object_get(obj, "px");
    const json_t* py = json_object_get(obj, "py");
    // Even one key from each pair is refused, as the two pairs are in different units.
    if ((x || y) && (px || py)) {
        error = "\"touch\" takes \"x\" and \"y\" or \"px\" and \"py\", not both";
        return false;
    }
    // One key of the pair is enough to choose window pixels. If the other is missing, x or y
    // becomes null here and the isPoint check below reports it.
    if (px || py) {
        x = px;
        y = py;
        c.windowPixels = true;
    }
    if (!isPoint(x) || !isPoint(y)) {
        error =
            "\"touch\" needs numbers \"x\" and \"y\" (design points) or \"px\" and "
            "\"py\" (window pixels)";
        return false;
    }
    c.point = {static_cast<float>(json_number_value(x)), static_cast<float>(json_number_value(y))};
    return true;
}

bool parseKey(const json_t* obj, const json_t* v, Script::Command& c, std::string& error) {
    if (!json_is_string(v) || std::string(json_string_value(v)) != "back") {
        error = "\"key\" is \"back\"";
        return false;
    }
    // Without "released" the optional stays empty, which queueKey takes as a full press and
    // release. With it, only that one edge is sent.
    if (const json_t* r = json_object_get(obj, "released")) {
        if (!json_is_boolean(r)) {
            error = "\"released\" is true or false";
            return false;
        }
        c.released = json_is_true(r);
    }
    return true;
}

bool parseShot(const json_t*, const json_t* v, Script::Command& c, std::string& error) {
    if (!json_is_string(v) || json_string_length(v) == 0) {
        error = "\"shot\" is a file name";
        return false;
    }
    c.text = json_string_value(v);
    return true;
}

// A string is passed on as its own text, which need not be valid JSON. Any other value is written
// back as compact JSON, so a script can hold {"calling_method_name": "showAd"} as a plain object
// without escaping quotes. Every value is accepted.
bool parsePlatform(const json_t*, const json_t* v, Script::Command& c, std::string&) {
    c.text = json_is_string(v) ? std::string(json_string_value(v), json_string_length(v))
                               : dumpCompact(v);
    return true;
}

bool parseApp(const json_t*, const json_t* v, Script::Command& c, std::string& error) {
    std::string state = json_is_string(v) ? json_string_value(v) : "";
    if (state != "background" && state != "foreground") {
        error = "\"app\" is \"background\" or \"foreground\"";
        return false;
    }
    c.background = state == "background";
    return true;
}

bool parseGate(const json_t*, const json_t* v, Script::Command& c, std::string& error) {
    std::string outcome = json_is_string(v) ? json_string_value(v) : "";
    if (outcome != "pass" && outcome != "fail") {
        error = "\"gate\" is \"pass\" or \"fail\"";
        return false;
    }
    c.pass = outcome == "pass";
    return true;
}

// Only true is accepted, so "quit": false is reported when the script is loaded instead of ending
// the run.
bool parseQuit(const json_t*, const json_t* v, Script::Command&, std::string& error) {
    if (!json_is_true(v)) {
        error = "\"quit\" is true";
        return false;
    }
    return true;
}

using CommandParser = bool (*)(const json_t* obj, const json_t* value, Script::Command& c,
                               std::string& error);

// Ties a key to its kind and parser. A new command needs a row in the table below and a case in
// Script::start, and a place in injectsInput if it queues events.
struct CommandEntry {
    const char* name;  // the command's key on a line
    Kind kind;
    CommandParser parse;
};

// Every command a line may hold, in the order the guide and the messages list them.
constexpr CommandEntry kCommandTable[] = {
    {"tap", Kind::Tap, parseTap},
    {"drag", Kind::Drag, parseDrag},
    {"rub", Kind::Rub, parseRub},
    {"touch", Kind::Touch, parseTouch},
    {"key", Kind::Key, parseKey},
    {"shot", Kind::Shot, parseShot},
    {"platform", Kind::Platform, parsePlatform},
    {"app", Kind::App, parseApp},
    {"gate", Kind::Gate, parseGate},
    {"quit", Kind::Quit, parseQuit},
};

// Null means the key is no command; findCommand then checks it against the timing and option keys.
// The string_view makes == compare the characters, not the pointers.
const CommandEntry* commandNamed(const char* key) {
    for (const CommandEntry& entry : kCommandTable) {
        if (std::string_view(entry.name) == key) return &entry;
    }
    return nullptr;
}

std::string commandNames() {
    std::string names;
    for (const CommandEntry& entry : kCommandTable) {
        if (!names.empty()) names += ", ";
        names += entry.name;
    }
    return names;
}

// The keys besides the command that a line may carry.
bool isTimingOrOption(const char* key) {
    // One list serves all commands, so this only catches unknown keys: "steps" beside "tap" passes
    // and is not read. "comment" is accepted so a line can carry a note.
    static const std::set<std::string> kAllowed = {"at",    "after",    "frame",  "to", "over",
                                                   "steps", "moves",    "x",      "y",  "px",
                                                   "py",    "released", "comment"};
    return kAllowed.count(key) > 0;
}

// The line's one command, or null with `error` set.
const CommandEntry* findCommand(const json_t* obj, std::string& error) {
    const CommandEntry* found = nullptr;
    const char* key;
    json_t* value;
    // Jansson's loop macro wants a non-const object, hence the cast; the loop only reads. Every
    // key is visited, even after the command is found, to catch a second command or an unknown
    // key.
    json_object_foreach(const_cast<json_t*>(obj), key, value) {
        if (const CommandEntry* entry = commandNamed(key)) {
            if (found) {
                error = std::string("two commands on one line (\"") + found->name + "\" and \"" +
                        key + "\")";
                return nullptr;
            }
            found = entry;
        } else if (!isTimingOrOption(key)) {
            error = std::string("unknown key \"") + key + "\"";
            return nullptr;
        }
    }
    if (!found) error = "no command (" + commandNames() + ")";
    return found;
}

// "at", "after" or "frame": when the command is due.
bool parseTiming(const json_t* obj, Script::Command& c, std::string& error) {
    const json_t* at = json_object_get(obj, "at");
    const json_t* after = json_object_get(obj, "after");
    const json_t* frame = json_object_get(obj, "frame");
    if (at && after) {
        error = "\"at\" and \"after\" together";
        return false;
    }
    if (frame && (at || after)) {
        error = "\"frame\" with \"at\" or \"after\"";
        return false;
    }
    // A negative number has to be refused before the cast: -1 would turn into a huge unsigned
    // frame that the counter never reaches, and the script would wait there forever.
    if (frame) {
        if (!json_is_integer(frame) || json_integer_value(frame) < 0) {
            error = "\"frame\" is a frame number, 0 or more";
            return false;
        }
        c.frame = static_cast<uint64_t>(json_integer_value(frame));
    }
    auto seconds = [](const json_t* t) {
        return json_is_number(t) && json_number_value(t) >= 0 &&
               json_number_value(t) <= kLatestSecond;
    };
    if ((at && !seconds(at)) || (after && !seconds(after))) {
        error = "\"at\" and \"after\" are seconds, 0 or more (at most 10000000)";
        return false;
    }
    if (at) c.at = json_number_value(at);
    if (after) c.after = json_number_value(after);
    return true;
}

// Checks one line's object and fills the command; false with `error` set.
bool parseCommand(const json_t* obj, Script::Command& c, std::string& error) {
    if (!json_is_object(obj)) {
        error = "each line is one JSON object";
        return false;
    }
    // The order matters: name and kind come first because the parsers' messages use the name, then
    // the timing, then the command's own fields.
    const CommandEntry* entry = findCommand(obj, error);
    if (!entry) return false;
    c.name = entry->name;
    c.kind = entry->kind;
    if (!parseTiming(obj, c, error)) return false;
    return entry->parse(obj, json_object_get(obj, entry->name), c, error);
}

}  // namespace

// ---- the script ----

Script::Script() : shot_(std::make_shared<ShotState>()) {}
// Defaulted here and not in the class, because destroying or moving the vector of commands needs
// the complete Command, which is defined only in this file.
Script::~Script() = default;
// A moved-from script has no shot state, and finished and beforeFrame dereference it, so only
// parse, assignment or destruction may follow. A capture under way still reports to the script
// that received the state.
Script::Script(Script&&) noexcept = default;
Script& Script::operator=(Script&&) noexcept = default;

// Reads the whole file before parsing, so a read error leaves the script held so far unchanged. An
// empty file loads as a script without commands.
bool Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the script " + path;
        return false;
    }
    return parse(text.str(), path, error);
}

// Commands are collected in a local list and take the place of the old ones only when every line
// is good. On the first bad line the function returns with "name:line: reason" in `error`, and the
// script and its progress stay as they were.
bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
    std::vector<Command> commands;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the numbers in messages match the file. The
        // '\r' in the set below makes the empty lines of a CRLF file count as blank.
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        json_error_t jerr;
        // With no flags, Jansson takes only an object or array at the top: a bare number is
        // reported as not JSON, an array gets through to parseCommand and is refused there. If a
        // key is repeated, its last value counts.
        JsonPtr obj(json_loadb(line.data(), line.size(), 0, &jerr));
        Command c;
        c.line = number;
        std::string what;
        if (!obj) {
            what = std::string("not JSON: ") + jerr.text;
        } else {
            // The result can be ignored because every failing path writes a message, and `what` is
            // tested just below.
            parseCommand(obj.get(), c, what);
        }
        if (!what.empty()) {
            error = name + ":" + std::to_string(number) + ": " + what;
            return false;
        }
        commands.push_back(std::move(c));
    }
    commands_ = std::move(commands);
    next_ = 0;
    events_.clear();
    lastFinish_ = 0;
    // A fresh state cuts off a capture of the previous script: its callback holds only a weak
    // pointer to the old state, finds it gone and cannot change this script's timing.
    shot_ = std::make_shared<ShotState>();
    return true;
}

size_t Script::commandCount() const {
    return commands_.size();
}

// Looks at all commands, those already run included, so the answer stays the same for the whole
// run.
bool Script::answersGates() const {
    return std::any_of(commands_.begin(), commands_.end(),
                       [](const Command& c) { return c.kind == Kind::Gate; });
}

// All three are needed: the last command may have started while its events are still queued or its
// screenshot has not been reported yet.
bool Script::finished() const {
    return next_ >= commands_.size() && events_.empty() && !shot_->pending;
}

// Only reports. The script is not stopped; beforeFrame goes on with the next command.
void Script::fail(const Command& cmd, const std::string& what) {
    eng::trace("script_error", {{"line", cmd.line}, {"command", cmd.name}, {"error", what}});
    eng::log("script line %d (%s): %s", cmd.line, cmd.name.c_str(), what.c_str());
}

double Script::clockNow(const ScriptHost& host) const {
    return host.clock ? host.clock() : eng::director().time();
}

// Call once per frame, before the frame's step. It first plays an event left from an earlier
// command, then starts the commands now due. For two taps without timing, the first frame sends
// the press, the second the release, and the next tap begins on the third, as the release already
// used the second frame's input event.
void Script::beforeFrame(ScriptHost& host) {
    const double now = clockNow(host);
    // A capture not yet reported holds back everything, even commands stamped with a frame number.
    if (shot_->pending) return;
    if (shot_->completed) {
        shot_->completed = false;
        // The finish is when the capture reported, not this frame's time, so the next command's
        // "after" counts from there.
        lastFinish_ = shot_->finishedAt;
    }
    bool injected = false;
    auto injectNext = [&] {
        // The event is taken off the queue before it runs. When the queue runs empty the command
        // is finished, and the next one's "after" counts from now.
        Event e = std::move(events_.front());
        events_.pop_front();
        e(host);
        injected = true;
        if (events_.empty()) lastFinish_ = now;
    };
    if (!events_.empty()) {
        injectNext();
        // While the command still has events, no other may start, so the touches of two commands
        // never mix. If that was its last, the loop below may still start a shot or platform
        // message in this same frame.
        if (!events_.empty()) return;
    }
    // Commands whose time has come start now, several in one frame when they can: at most
    // one input event goes in per frame, everything else (platform, shot, quit, a missing
    // target) does not wait.
    while (next_ < commands_.size()) {
        const Command& cmd = commands_[next_];
        if (cmd.frame) {
            // A recorded event goes in at its own frame, however many went in before it.
            const uint64_t reached = eng::director().frame();
            // Later lines wait as well, whatever their own timing, because commands are taken
            // strictly in order.
            if (reached < *cmd.frame) return;
            // For example, a tap at frame 300 sends its press then and its release at 301. A
            // following line for frame 300 is first looked at in 301, so it is reported and
            // skipped.
            if (reached > *cmd.frame) {
                // Its frame has gone by (the lines are out of order, or a command before it
                // took longer): it would go in late, as some other run than the one written.
                ++next_;
                fail(cmd, "frame " + std::to_string(*cmd.frame) +
                              " has gone by (the script has reached frame " +
                              std::to_string(reached) + "); the command is not run");
                continue;
            }
        } else {
            // If the previous command finished at 4.0, "after" 0.5 makes this one due at 4.5. An
            // "at" that has already passed is no error: the command starts as soon as its turn
            // comes.
            const double due = cmd.at ? *cmd.at : lastFinish_ + cmd.after;
            if (now + kTimeEpsilon < due) return;
            // Commands with a frame number skip this check, so recorded events of one frame all go
            // in together.
            if (injected && injectsInput(cmd.kind)) return;
        }
        // Moves on before the command starts, so one that fails is not tried again in the next
        // frame.
        ++next_;
        eng::trace("script", {{"line", cmd.line}, {"command", cmd.name}});
        bool queued = start(cmd, host);
        // The capture's callback will set the finish time, so lastFinish_ is left alone here.
        if (shot_->pending) return;
        shot_->completed = false;  // a capture that failed at once finishes now
        if (queued) {
            // start returns true only after queueing at least one event, and the queue was empty
            // before, so this plays the new command's first event in the frame it starts.
            injectNext();
            if (!events_.empty()) return;
        } else {
            lastFinish_ = now;
        }
    }
}

namespace {

// The point is converted to window pixels when the event is played, not when it is queued, so it
// follows the view's scale at that moment. Without a touch handler the event does nothing but
// still takes its turn.
Script::Event touchAt(eng::TouchPhase phase, eng::Vec2 design) {
    return [phase, design](ScriptHost& h) {
        if (h.touch) h.touch(phase, eng::director().designToView(design));
    };
}

}  // namespace

// Turns a target into a design point at the moment the command starts. A node is looked up once,
// so a node that moves during a drag or rub is not followed. When it is missing, the failure is
// reported and the result is empty. `box` may be null when only the point matters.
std::optional<eng::Vec2> Script::resolve(const Command& cmd, const ScriptTarget& t,
                                         eng::Rect* box) {
    if (t.point) {
        // The box is centred on the point: [100, 200] gives x 80 to 120 and y 180 to 220.
        if (box) {
            *box = {t.point->x - kPointRubBox / 2, t.point->y - kPointRubBox / 2, kPointRubBox,
                    kPointRubBox};
        }
        return t.point;
    }
    eng::Scene* scene = eng::director().runningScene();
    eng::Node* node = scene ? findNode(*scene, t.path) : nullptr;
    if (!node) {
        fail(cmd, "no node \"" + t.path + "\" in the running scene" +
                      (scene ? "" : " (there is no running scene)"));
        return std::nullopt;
    }
    if (box) *box = nodeWorldBox(*node);
    return nodeCentre(*node);
}

bool Script::queueTap(const Command& cmd) {
    auto p = resolve(cmd, cmd.target, nullptr);
    if (!p) return false;
    events_.push_back(touchAt(eng::TouchPhase::Began, *p));
    events_.push_back(touchAt(eng::TouchPhase::Ended, *p));
    return true;
}

// Both ends are resolved before anything is queued, so a missing end node never leaves a press
// without its release. A drag takes count + 2 events, one per frame: 12 with the default of 10
// steps.
bool Script::queueDrag(const Command& cmd) {
    auto from = resolve(cmd, cmd.target, nullptr);
    if (!from) return false;
    auto to = resolve(cmd, cmd.second, nullptr);
    if (!to) return false;
    events_.push_back(touchAt(eng::TouchPhase::Began, *from));
    for (int i = 1; i <= cmd.count; ++i) {
        // Runs from 1/count to exactly 1, so the last move lands on the end point. From x 100 to
        // 200 in 10 steps the moves are at 110, 120 and so on up to 200.
        float k = static_cast<float>(i) / static_cast<float>(cmd.count);
        events_.push_back(touchAt(eng::TouchPhase::Moved, *from + (*to - *from) * k));
    }
    events_.push_back(touchAt(eng::TouchPhase::Ended, *to));
    return true;
}

bool Script::queueRub(const Command& cmd) {
    auto from = resolve(cmd, cmd.target, nullptr);
    if (!from) return false;
    eng::Rect box;
    // Only the box of the second target is used; its centre is ignored.
    if (!resolve(cmd, cmd.second, &box)) return false;
    // To and fro between the box's left and right quarters, a little up and down, so
    // every move changes the point and stays inside the box.
    eng::Vec2 last = *from;
    events_.push_back(touchAt(eng::TouchPhase::Began, *from));
    for (int i = 0; i < cmd.count; ++i) {
        // x changes sides on every move and y on every second one, a cycle of four. In the box
        // around [100, 200] the moves are (90, 196), (110, 196), (90, 204), (110, 204), then from
        // the start again.
        float fx = i % 2 == 0 ? 0.25f : 0.75f;
        float fy = (i / 2) % 2 == 0 ? 0.4f : 0.6f;
        last = {box.minX() + box.size.width * fx, box.minY() + box.size.height * fy};
        events_.push_back(touchAt(eng::TouchPhase::Moved, last));
    }
    // Lifts where the last move ended, so the release itself adds no jump.
    events_.push_back(touchAt(eng::TouchPhase::Ended, last));
    return true;
}

bool Script::queueTouch(const Command& cmd) {
    // Window pixels go to the host as they are, without the conversion in touchAt, so a recorded
    // touch keeps its exact coordinates.
    if (cmd.windowPixels) {
        events_.push_back([phase = cmd.phase, px = cmd.point](ScriptHost& h) {
            if (h.touch) h.touch(phase, px);
        });
    } else {
        events_.push_back(touchAt(cmd.phase, cmd.point));
    }
    return true;
}

bool Script::queueKey(const Command& cmd) {
    if (cmd.released) {
        events_.push_back([released = *cmd.released](ScriptHost& h) {
            if (h.key) h.key(eng::KeyCode::Back, released);
        });
        return true;
    }
    // The press and the release are two events, so they go in on separate frames.
    events_.push_back([](ScriptHost& h) {
        if (h.key) h.key(eng::KeyCode::Back, false);
    });
    events_.push_back([](ScriptHost& h) {
        if (h.key) h.key(eng::KeyCode::Back, true);
    });
    return true;
}

void Script::startShot(const Command& cmd, ScriptHost& host) {
    if (!host.shot) {
        fail(cmd, "screenshots are not available");
        return;
    }
    // A pending capture stops the whole script, so waiting here would also hold back the very line
    // that brings the application to the foreground.
    if (host.inBackground && host.inBackground()) {
        fail(cmd,
             "no screenshot while the application is in the background "
             "(no frame is drawn there); bring it to the foreground first");
        return;
    }
    // Set before the host is called, because the callback may run inside that call and clear it.
    // Set afterwards, it would never be cleared and the script would hang.
    shot_->pending = true;
    // The callback may come after this script has been destroyed or has parsed another text, so it
    // holds the state weakly and has its own copies of the path and clock. It then still traces
    // the result but changes nothing else.
    std::weak_ptr<ShotState> state = shot_;
    std::string path = cmd.text;
    auto clock = host.clock;
    host.shot(path, [state, path, clock](bool ok) {
        eng::trace("shot", {{"path", path}, {"ok", ok}});
        if (!ok) eng::log("script: screenshot %s failed", path.c_str());
        if (auto s = state.lock()) {
            s->pending = false;
            // A failed capture completes too, so the script goes on after it.
            s->completed = true;
            s->finishedAt = clock ? clock() : eng::director().time();
        }
    });
}

// True means events were queued and beforeFrame plays them one per frame. False means the command
// is done, could not run, or is a capture whose callback ends it.
bool Script::start(const Command& cmd, ScriptHost& host) {
    switch (cmd.kind) {
        case Kind::Tap:
            return queueTap(cmd);
        case Kind::Drag:
            return queueDrag(cmd);
        case Kind::Rub:
            return queueRub(cmd);
        case Kind::Touch:
            return queueTouch(cmd);
        case Kind::Key:
            return queueKey(cmd);
        case Kind::Shot:
            startShot(cmd, host);
            return false;
        case Kind::Platform:
            if (host.platform) host.platform(cmd.text);
            return false;
        case Kind::App:
            if (host.app) host.app(cmd.background);
            return false;
        case Kind::Gate:
            // A host without a gate handler is treated like one with no gate open. Here that is an
            // error, whereas platform, app and quit are silently skipped when their handler is
            // missing.
            if (!host.gate || !host.gate(cmd.pass))
                fail(cmd, "no parental gate is waiting for an answer");
            return false;
        case Kind::Quit:
            if (host.quit) host.quit();
            return false;
    }
    return false;
}

}  // namespace host
