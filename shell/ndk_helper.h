// The native message bridge: the game sends JSON text messages to the phone side through
// one static platform method, and the phone side answers through the exported entry point
// below; an answer is routed to the handler a scene registered under the message's name
// and runs one frame later, as an action of its target. Targets are held weakly: a
// message for a released scene is dropped.
//
// Outgoing: {"calling_method_name":"<name>","calling_method_params":<params>}, compact,
// every non-ASCII character escaped; no params member when there are none.
#pragma once

#include <jansson.h>

#include <cstddef>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/native_registry.h"
#include "shell/ndk_callback_node.h"

// The bridge's value objects: a text, a dictionary of values by key, or an array of
// values. "None" is a null NDKValue::Ptr. Numbers and booleans arrive as texts ("7",
// "2.5", "1"/"0"), so a handler only ever reads texts.
class NDKValue {
  public:
    using Ptr = std::shared_ptr<NDKValue>;
    enum class Kind { String, Dictionary, Array };

    static Ptr string(std::string text);
    static Ptr dictionary(std::initializer_list<std::pair<const std::string, Ptr>> members = {});
    static Ptr array(std::vector<Ptr> elements = {});

    explicit NDKValue(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    bool isString() const { return kind_ == Kind::String; }
    bool isDictionary() const { return kind_ == Kind::Dictionary; }
    bool isArray() const { return kind_ == Kind::Array; }

    // String: its text; empty for the other kinds.
    const std::string& text() const { return text_; }
    // Dictionary: the member under `key`, or null.
    Ptr get(const std::string& key) const;
    // Dictionary: the member's text, or `def` when there is no such string member.
    std::string getText(const std::string& key, const std::string& def = {}) const;
    // Dictionary: a null value removes the key.
    void set(const std::string& key, Ptr value);
    const std::map<std::string, Ptr>& members() const { return members_; }
    // Array: appends; a null value is left out.
    void append(Ptr value);
    const std::vector<Ptr>& elements() const { return elements_; }

  private:
    Kind kind_;
    std::string text_;
    std::map<std::string, Ptr> members_;
    std::vector<Ptr> elements_;
};

// The phone side's receiving method.
inline constexpr const char* kNDKPlatformClass =
    "com/brindlefox/MarigoldTidewaterVoyage/AndroidNDKHelper";
inline constexpr const char* kNDKPlatformMethod = "RecieveCppMessage";
inline constexpr const char* kNDKPlatformSignature = "(Ljava/lang/String;)V";

// Sends one message to the phone side. An empty name sends nothing; so does a missing
// platform method (no phone side installed). Main thread only.
//   SendMessageWithParams("showAd");
//   SendMessageWithParams("loadAdMobBanner",
//                         NDKValue::dictionary({{"bundleid", NDKValue::string("loadADMob")}}));
void SendMessageWithParams(const std::string& name, const NDKValue::Ptr& params = nullptr);

class NDKHelper {
  public:
    // Appends a handler; no check for duplicates (the first registration of a name wins).
    // The convention is to clear the group first, so a group holds one current handler.
    static void AddSelector(const std::string& groupName, const std::string& name,
                            NDKSelector selector, eng::Node* target);
    //   NDKHelper::AddSelector("bannerSel", "returnFromBanner",
    //                          &loadBanner::returnFromBanner, bannerTarget);
    template <typename T>
    static void AddSelector(const std::string& groupName, const std::string& name,
                            void (T::*handler)(eng::Node*, void*), eng::Node* target) {
        AddSelector(groupName, name, ndkSelector(handler), target);
    }

    // Removes every handler of the group. Each removal moves the last handler into the
    // freed place, so the order of the rest is not kept.
    static void RemoveSelectorsInGroup(const std::string& groupName);
    // One removal step: the last handler takes the place of `index`. Out of range: nothing.
    static void RemoveAtIndex(size_t index);

    // Routes one incoming message; either value may be null (absent). A "bundleid" member
    // in the params makes it the banner answer, which the bridge handles itself.
    static void HandleMessage(json_t* methodName, json_t* methodParams);

    // JSON -> value objects: integers as their digits, reals as a stream writes a double by
    // default (6 significant digits), true/false as "1"/"0", nulls left out. Null for none.
    static NDKValue::Ptr GetObjectFromJson(json_t* value);
    // Value objects -> JSON: a new reference, or null for none (members without value are
    // left out).
    [[nodiscard]] static json_t* GetJsonFromObject(const NDKValue* object);

    // The process's handlers in registration order (removal reorders). Only the functions
    // above change it.
    static std::vector<NDKCallbackNode> selectorList;
};

// The exported entry point through which the phone side answers with one JSON text. A
// text that does not parse writes "error: on line <n>: <parser text>" to standard error.
extern "C" void Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
    eng::NativeEnv* env, eng::NativeObject* caller, eng::NativeString* json);
