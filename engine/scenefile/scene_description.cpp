// Parsing and checking scene files (JSON through Jansson) into plain descriptions.
#include "engine/scenefile/scene_description.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/log.h"

namespace eng {
namespace {

// A fault in the file: where (a JSON path such as root.children[2].position) and what.
struct FormatError : std::runtime_error {
    // Joins place and fault into one message, so parseSceneFile only has to log what(). The first
    // fault thrown ends the parse, so one log line covers one fault, however many the file has.
    FormatError(const std::string& where, const std::string& what)
        : std::runtime_error(where + ": " + what) {}
};

// Owns the reference that json_load_file returns and drops it when parseSceneFile leaves, by
// return or by exception. It must not be copied, as each copy would drop the same reference again.
// The pointers the parse functions take from json_object_get and json_array_get are borrowed from
// this document and must not be released. A null document is fine, since json_decref ignores null.
struct JsonRef {
    json_t* json;
    ~JsonRef() { json_decref(json); }
};

// Extends the path of a value by a key: "root" and "position" give "root.position".
std::string at(const std::string& where, const char* key) {
    return where + "." + key;
}

// Extends the path of a list by an index: "root.children" and 2 give "root.children[2]".
std::string at(const std::string& where, size_t index) {
    return where + "[" + std::to_string(index) + "]";
}

// Numbers of a scene file become floats and ints; beyond these bounds the conversion would
// be undefined or the value meaningless, so they are refused before any conversion.
constexpr double kLargestNumber = 1e7;  // points, degrees, scales, z orders
// This also lies well inside the range of int, which the casts in frameInteger and the rounding up
// in parseTimeline rely on.
constexpr double kLastFrame = 1e6;      // frames: over four hours at 60 a second
constexpr double kLargestFontSize = 1000;

// Takes whole and real JSON numbers alike. The result lies within kLargestNumber either way, so
// callers may cast it to float without a check of their own.
double number(json_t* v, const std::string& where) {
    if (!json_is_number(v)) throw FormatError(where, "expected a number");
    double d = json_number_value(v);
    // A NaN would pass the range test below, because comparisons with NaN are false, so it has to
    // be refused here.
    if (!std::isfinite(d)) throw FormatError(where, "expected a finite number");
    if (std::fabs(d) > kLargestNumber) {
        throw FormatError(where, "number out of range (at most " +
                                     std::to_string(static_cast<long>(kLargestNumber)) +
                                     " either way)");
    }
    return d;
}

// A frame number or count: whole or not, 0 to kLastFrame.
double frameNumber(json_t* v, const std::string& where) {
    if (!json_is_number(v)) throw FormatError(where, "expected a number");
    double d = json_number_value(v);
    if (d < 0) throw FormatError(where, "negative frame");
    // Negating the test refuses NaN as well, which a plain "greater than" would let through.
    if (!(d <= kLastFrame)) {
        throw FormatError(where, "frame out of range (at most " +
                                     std::to_string(static_cast<long>(kLastFrame)) + ")");
    }
    return d;
}

// For frames that must be whole: 12 passes, but 12.0 is refused because Jansson reads it as a
// real. The range check in frameNumber comes before the cast, so the int is between 0 and
// kLastFrame.
int frameInteger(json_t* v, const std::string& where) {
    if (!json_is_integer(v)) throw FormatError(where, "expected a whole number");
    return static_cast<int>(frameNumber(v, where));
}

// Tags and z take the whole range of int and are not held to kLargestNumber. The comparison is
// made on the json_int_t, before narrowing, so a larger value is refused instead of being cut to
// other digits.
int integer(json_t* v, const std::string& where) {
    if (!json_is_integer(v)) throw FormatError(where, "expected a whole number");
    json_int_t i = json_integer_value(v);
    if (i < INT32_MIN || i > INT32_MAX) throw FormatError(where, "number out of range");
    return static_cast<int>(i);
}

// The characters belong to the JSON value, which is released when parseSceneFile ends; returning a
// std::string copies them so the description can outlive the document.
std::string string(json_t* v, const std::string& where) {
    if (!json_is_string(v)) throw FormatError(where, "expected a string");
    return json_string_value(v);
}

bool boolean(json_t* v, const std::string& where) {
    if (!json_is_boolean(v)) throw FormatError(where, "expected true or false");
    return json_is_true(v);
}

Vec2 pair(json_t* v, const std::string& where) {
    if (!json_is_array(v) || json_array_size(v) != 2) throw FormatError(where, "expected [x, y]");
    // The index is spelled size_t{0} because a bare 0 is also a null pointer constant and would
    // make the call ambiguous between the two at() overloads.
    return {static_cast<float>(number(json_array_get(v, 0), at(where, size_t{0}))),
            static_cast<float>(number(json_array_get(v, 1), at(where, size_t{1})))};
}

// A number for both axes, or [sx, sy].
Vec2 scalePair(json_t* v, const std::string& where) {
    if (json_is_number(v)) {
        auto s = static_cast<float>(number(v, where));
        return {s, s};
    }
    // Checked here, although pair() checks it again, so that the message names both accepted
    // forms.
    if (!json_is_array(v)) throw FormatError(where, "expected a number or [sx, sy]");
    return pair(v, where);
}

// The range is tested before rounding, so 254.6 becomes 255 while 255.2 and -0.3 are refused.
// After that test the rounded value fits a uint8_t.
uint8_t byte(json_t* v, const std::string& where) {
    double d = number(v, where);
    if (d < 0 || d > 255) throw FormatError(where, "expected 0 to 255");
    return static_cast<uint8_t>(std::lround(d));
}

// Returns 0 to 15, or -1 for a character that is no hex digit; color() tests for the negative
// value before combining two digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a]; components 0..255.
Color4 color(json_t* v, const std::string& where) {
    Color4 c;
    if (json_is_string(v)) {
        std::string s = json_string_value(v);
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') {
            throw FormatError(where, "expected \"#rrggbb\" or \"#rrggbbaa\"");
        }
        // Alpha starts at 255, so "#rrggbb", which fills just the first three parts, comes out
        // opaque.
        uint8_t parts[4] = {255, 255, 255, 255};
        // Past the '#', each pair of digits is one component: 7 characters give 3 rounds, 9 give
        // 4. In "#ff8000", round p = 1 reads s[3] and s[4], '8' and '0', which make 8 * 16 + 0 =
        // 128.
        for (size_t p = 0; p < (s.size() - 1) / 2; ++p) {
            int hi = hexDigit(s[1 + 2 * p]), lo = hexDigit(s[2 + 2 * p]);
            if (hi < 0 || lo < 0) throw FormatError(where, "bad hex digit in colour");
            parts[p] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return {parts[0], parts[1], parts[2], parts[3]};
    }
    // Anything that is not a list counts as length 0, so it meets the same error as a list of the
    // wrong length.
    size_t n = json_is_array(v) ? json_array_size(v) : 0;
    if (n != 3 && n != 4) throw FormatError(where, "expected a colour: \"#rrggbb\" or [r, g, b]");
    c.r = byte(json_array_get(v, 0), at(where, size_t{0}));
    c.g = byte(json_array_get(v, 1), at(where, size_t{1}));
    c.b = byte(json_array_get(v, 2), at(where, size_t{2}));
    // With three components, alpha stays as Color4's default constructor left it.
    if (n == 4) c.a = byte(json_array_get(v, 3), at(where, size_t{3}));
    return c;
}

// Indexed by the value of SceneNodeType, both in nodeType and in the message about a missing
// "file". The order must match the enum, so a new type goes at the same position in both.
const char* const kTypeNames[] = {"node", "sprite", "button", "particle", "text", "scene"};

SceneNodeType nodeType(json_t* v, const std::string& where) {
    std::string s = string(v, where);
    for (size_t i = 0; i < std::size(kTypeNames); ++i) {
        if (s == kTypeNames[i]) return static_cast<SceneNodeType>(i);
    }
    throw FormatError(
        where, "unknown node type \"" + s + "\" (node, sprite, button, particle, text or scene)");
}

// An absent key gives an empty string, so callers cannot tell it from "". A key that is present
// must hold a string; even a JSON null is refused.
std::string optString(json_t* obj, const char* key, const std::string& where) {
    json_t* v = json_object_get(obj, key);
    return v ? string(v, at(where, key)) : std::string();
}

// Reads one node and, by recursion, its subtree. An absent key leaves the default from
// NodeDescription, which for the optional fields is "not set", so that the builder leaves the
// node's own value alone. Keys not asked for here are ignored, and image, text and button keys are
// accepted on a node of another type.
NodeDescription parseNode(json_t* obj, const std::string& where, int depth) {
    if (!json_is_object(obj)) throw FormatError(where, "expected a node object");
    // Bounds the recursion. The root is at depth 0, so a node at depth 64 is still read and its
    // child is refused.
    if (depth > 64) throw FormatError(where, "nodes nested too deeply");
    NodeDescription d;
    json_t* v;
    if ((v = json_object_get(obj, "type"))) d.type = nodeType(v, at(where, "type"));
    d.name = optString(obj, "name", where);
    if ((v = json_object_get(obj, "tag"))) d.tag = integer(v, at(where, "tag"));
    if ((v = json_object_get(obj, "actionTag"))) d.actionTag = integer(v, at(where, "actionTag"));
    if ((v = json_object_get(obj, "position"))) d.position = pair(v, at(where, "position"));
    if ((v = json_object_get(obj, "anchor"))) d.anchor = pair(v, at(where, "anchor"));
    if ((v = json_object_get(obj, "size"))) {
        Vec2 s = pair(v, at(where, "size"));
        if (s.x < 0 || s.y < 0) throw FormatError(at(where, "size"), "negative size");
        d.size = Size{s.x, s.y};
    }
    if ((v = json_object_get(obj, "scale"))) d.scale = scalePair(v, at(where, "scale"));
    if ((v = json_object_get(obj, "rotation"))) {
        d.rotation = static_cast<float>(number(v, at(where, "rotation")));
    }
    if ((v = json_object_get(obj, "opacity"))) d.opacity = byte(v, at(where, "opacity"));
    if ((v = json_object_get(obj, "visible"))) d.visible = boolean(v, at(where, "visible"));
    if ((v = json_object_get(obj, "z"))) d.z = integer(v, at(where, "z"));
    if ((v = json_object_get(obj, "globalZ"))) {
        d.globalZ = static_cast<float>(number(v, at(where, "globalZ")));
    }
    if ((v = json_object_get(obj, "color"))) {
        // An alpha component is checked like the others but then dropped, as the node colour has
        // none; transparency comes from "opacity".
        Color4 c = color(v, at(where, "color"));
        d.color = Color3{c.r, c.g, c.b};
    }
    d.image = optString(obj, "image", where);
    d.frame = optString(obj, "frame", where);
    d.sheet = optString(obj, "sheet", where);
    d.pressedImage = optString(obj, "pressedImage", where);
    d.pressedFrame = optString(obj, "pressedFrame", where);
    d.disabledImage = optString(obj, "disabledImage", where);
    d.disabledFrame = optString(obj, "disabledFrame", where);
    if ((v = json_object_get(obj, "flipX"))) d.flipX = boolean(v, at(where, "flipX"));
    if ((v = json_object_get(obj, "flipY"))) d.flipY = boolean(v, at(where, "flipY"));
    if ((v = json_object_get(obj, "enabled"))) d.enabled = boolean(v, at(where, "enabled"));
    if ((v = json_object_get(obj, "touchEnabled"))) {
        d.touchEnabled = boolean(v, at(where, "touchEnabled"));
    }
    d.file = optString(obj, "file", where);
    d.text = optString(obj, "text", where);
    d.font = optString(obj, "font", where);
    if ((v = json_object_get(obj, "fontSize"))) {
        d.fontSize = static_cast<float>(number(v, at(where, "fontSize")));
        // Tested after the conversion to float, so a positive number too small for a float, which
        // becomes 0, is refused too.
        if (d.fontSize <= 0 || d.fontSize > kLargestFontSize) {
            throw FormatError(at(where, "fontSize"), "expected a size above 0, at most 1000");
        }
    }
    if ((v = json_object_get(obj, "textColor"))) d.textColor = color(v, at(where, "textColor"));
    d.hAlign = optString(obj, "hAlign", where);
    // Empty means not given and passes; hAlignOf later turns it into left, as vAlignOf turns an
    // empty vAlign into top.
    if (!d.hAlign.empty() && d.hAlign != "left" && d.hAlign != "center" && d.hAlign != "right") {
        throw FormatError(at(where, "hAlign"), "expected \"left\", \"center\" or \"right\"");
    }
    d.vAlign = optString(obj, "vAlign", where);
    if (!d.vAlign.empty() && d.vAlign != "top" && d.vAlign != "center" && d.vAlign != "bottom") {
        throw FormatError(at(where, "vAlign"), "expected \"top\", \"center\" or \"bottom\"");
    }

    // These two types are built from another file, so a path is required. Whether that file exists
    // is not looked at until the node is built.
    if ((d.type == SceneNodeType::Particle || d.type == SceneNodeType::Scene) && d.file.empty()) {
        throw FormatError(
            where, std::string(kTypeNames[static_cast<int>(d.type)]) + " node without \"file\"");
    }

    if ((v = json_object_get(obj, "children"))) {
        std::string cw = at(where, "children");
        if (!json_is_array(v)) throw FormatError(cw, "expected a list of nodes");
        // Children keep the order of the file, which is the order in which the builder adds them
        // to their parent.
        for (size_t i = 0; i < json_array_size(v); ++i) {
            d.children.push_back(parseNode(json_array_get(v, i), at(cw, i), depth + 1));
        }
    }
    return d;
}

TrackProperty trackProperty(json_t* v, const std::string& where) {
    static const std::pair<const char*, TrackProperty> kNames[] = {
        {"position", TrackProperty::Position}, {"scale", TrackProperty::Scale},
        {"rotation", TrackProperty::Rotation}, {"opacity", TrackProperty::Opacity},
        {"visible", TrackProperty::Visible},   {"image", TrackProperty::Image}};
    std::string s = string(v, where);
    for (const auto& [name, property] : kNames) {
        if (s == name) return property;
    }
    throw FormatError(where, "unknown property \"" + s +
                                 "\" (position, scale, rotation, opacity, visible or image)");
}

// The property decides how "value" is read, so the track's property must be known before its keys.
// Single values go into x with y at 0: rotation in degrees, opacity as 0 to 255, visible as 1 or
// 0. Images use the string fields instead.
TimelineKey parseKey(json_t* obj, TrackProperty property, const std::string& where) {
    if (!json_is_object(obj)) throw FormatError(where, "expected a key {\"frame\", \"value\"}");
    TimelineKey k;
    json_t* f = json_object_get(obj, "frame");
    if (!f) throw FormatError(where, "key without \"frame\"");
    k.frame = frameNumber(f, at(where, "frame"));
    json_t* v = json_object_get(obj, "value");
    std::string vw = at(where, "value");
    if (!v) throw FormatError(where, "key without \"value\"");
    switch (property) {
        case TrackProperty::Position:
            k.value = pair(v, vw);
            break;
        case TrackProperty::Scale:
            k.value = scalePair(v, vw);
            break;
        case TrackProperty::Rotation:
            k.value = {static_cast<float>(number(v, vw)), 0};
            break;
        case TrackProperty::Opacity:
            k.value = {static_cast<float>(byte(v, vw)), 0};
            break;
        case TrackProperty::Visible:
            k.value = {boolean(v, vw) ? 1.0f : 0.0f, 0};
            break;
        case TrackProperty::Image:
            // A plain string is an image path; an object names a sheet frame, with "sheet"
            // optional. isFrame records which of the two k.image holds.
            if (json_is_string(v)) {
                k.image = json_string_value(v);
            } else if (json_is_object(v) && json_object_get(v, "frame")) {
                k.image = string(json_object_get(v, "frame"), at(vw, "frame"));
                k.isFrame = true;
                k.sheet = optString(v, "sheet", vw);
            } else {
                throw FormatError(vw, "expected an image path or {\"frame\": name}");
            }
            // Covers both forms: an empty path and an empty frame name.
            if (k.image.empty()) throw FormatError(vw, "empty image");
            break;
    }
    return k;
}

// One entry of "animations": name, start and end, checked against those before it.
AnimationInfo parseAnimation(json_t* a, const std::string& w, const TimelineData& data) {
    if (!json_is_object(a)) throw FormatError(w, "expected {\"name\", \"start\", \"end\"}");
    AnimationInfo info;
    json_t* name = json_object_get(a, "name");
    json_t* start = json_object_get(a, "start");
    json_t* end = json_object_get(a, "end");
    if (!name || !start || !end) throw FormatError(w, "needs \"name\", \"start\" and \"end\"");
    info.name = string(name, at(w, "name"));
    info.start = frameInteger(start, at(w, "start"));
    info.end = frameInteger(end, at(w, "end"));
    if (info.name.empty()) throw FormatError(at(w, "name"), "empty name");
    // An animation may start and end on the same frame.
    if (info.start < 0 || info.end < info.start) {
        throw FormatError(w, "needs 0 <= start <= end");
    }
    // Finds only animations already stored in data, so parseTimeline has to append each one before
    // it parses the next.
    if (data.find(info.name)) {
        throw FormatError(at(w, "name"), "animation \"" + info.name + "\" named twice");
    }
    return info;
}

// One entry of "tracks": its action tag, property and keys in frame order.
TimelineTrack parseTrack(json_t* t, const std::string& w) {
    if (!json_is_object(t)) throw FormatError(w, "expected a track object");
    json_t* tag = json_object_get(t, "actionTag");
    json_t* property = json_object_get(t, "property");
    json_t* keys = json_object_get(t, "keys");
    if (!tag || !property || !keys) {
        throw FormatError(w, "needs \"actionTag\", \"property\" and \"keys\"");
    }
    TimelineTrack track;
    track.actionTag = integer(tag, at(w, "actionTag"));
    track.property = trackProperty(property, at(w, "property"));
    std::string kw = at(w, "keys");
    // A track always has at least one key, so parseTimeline can ask each one for its last frame.
    if (!json_is_array(keys) || json_array_size(keys) == 0) {
        throw FormatError(kw, "expected a non-empty list of keys");
    }
    for (size_t k = 0; k < json_array_size(keys); ++k) {
        track.keys.push_back(parseKey(json_array_get(keys, k), track.property, at(kw, k)));
    }
    // Keys may be written in any order. The stable sort keeps keys on the same frame in file
    // order: frames 30, 10, 10 become 10, 10, 30 with the two tens as written.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return track;
}

std::shared_ptr<TimelineData> parseTimeline(json_t* obj, const std::string& source) {
    auto data = std::make_shared<TimelineData>();
    data->source = source;
    // Without a "timeline" key the data stays empty but is not null, which keeps the promise made
    // for SceneDescription::timeline.
    if (!obj) return data;
    const std::string where = "timeline";
    if (!json_is_object(obj)) throw FormatError(where, "expected an object");
    json_t* v;
    if ((v = json_object_get(obj, "fps"))) {
        // Authors must not expect another rate to be honoured.
        if (number(v, at(where, "fps")) != TimelineData::kFramesPerSecond) {
            throw FormatError(at(where, "fps"), "timelines run at 60 frames per second");
        }
    }
    // Needed because "frames": 0 is a valid value and must not be taken for an absent key.
    bool hasFrames = false;
    if ((v = json_object_get(obj, "frames"))) {
        data->frameCount = frameInteger(v, at(where, "frames"));
        hasFrames = true;
    }
    int latest = 0;  // the frame count when "frames" is absent

    if ((v = json_object_get(obj, "animations"))) {
        std::string aw = at(where, "animations");
        if (!json_is_array(v)) throw FormatError(aw, "expected a list");
        for (size_t i = 0; i < json_array_size(v); ++i) {
            AnimationInfo info = parseAnimation(json_array_get(v, i), at(aw, i), *data);
            latest = std::max(latest, info.end);
            data->animations.push_back(std::move(info));
        }
    }

    if ((v = json_object_get(obj, "tracks"))) {
        std::string tw = at(where, "tracks");
        if (!json_is_array(v)) throw FormatError(tw, "expected a list");
        for (size_t i = 0; i < json_array_size(v); ++i) {
            TimelineTrack track = parseTrack(json_array_get(v, i), at(tw, i));
            // Key frames may be fractional, so the last one is rounded up to be covered by the
            // count: 45.5 gives 46.
            latest = std::max(latest, static_cast<int>(std::ceil(track.lastFrame())));
            // The size before the push_back below is the index this track is about to get, so
            // these two lines must keep their order. Indices stay valid when the vector grows, and
            // one tag may collect several tracks.
            data->tracksByTag[track.actionTag].push_back(data->tracks.size());
            data->tracks.push_back(std::move(track));
        }
    }

    // Without "frames" the count is the latest animation end or track end: an animation ending at
    // 40 and a last key at 45.5 give 46. A count given in the file is kept, and the animations
    // must fit in it: with 50 frames an end of 50 passes and 51 is refused. Track keys are not
    // held to it.
    if (!hasFrames) {
        data->frameCount = latest;
    } else {
        for (const auto& a : data->animations) {
            if (a.end > data->frameCount) {
                throw FormatError(where, "animation \"" + a.name +
                                             "\" ends after the last frame (" +
                                             std::to_string(data->frameCount) + ")");
            }
        }
    }
    return data;
}

}  // namespace

// Opens fullPath but uses source for the log lines and the description. Everything kept is copied
// out of the JSON, so the document is released on return. Only FormatError is turned into null;
// other exceptions, such as a failed allocation, reach the caller.
std::shared_ptr<const SceneDescription> parseSceneFile(const std::string& fullPath,
                                                       const std::string& source) {
    json_error_t error;
    // With no flags set, Jansson keeps the last value when an object repeats a key, and accepts a
    // list at the top level, which the object check below then refuses.
    JsonRef doc{json_load_file(fullPath.c_str(), 0, &error)};
    if (!doc.json) {
        log("scene file \"%s\": not valid JSON at line %d: %s", source.c_str(), error.line,
            error.text);
        return nullptr;
    }
    try {
        if (!json_is_object(doc.json)) throw FormatError("(top)", "expected an object");
        auto scene = std::make_shared<SceneDescription>();
        scene->source = source;
        json_t* root = json_object_get(doc.json, "root");
        if (!root) throw FormatError("(top)", "no \"root\" node");
        scene->root = parseNode(root, "root", 0);
        scene->timeline = parseTimeline(json_object_get(doc.json, "timeline"), source);
        return scene;
    } catch (const FormatError& e) {
        log("scene file \"%s\": %s", source.c_str(), e.what());
        return nullptr;
    }
}

}  // namespace eng
