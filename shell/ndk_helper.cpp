// The native message bridge: outgoing JSON messages, the handler list, the routing of the
// phone side's answers (the banner answer handled here), and the exported entry point.
//
// The entry point lives in this file on purpose: the host carries a weak stand-in of it,
// and a static library member is only linked in for a symbol still undefined, so the real
// one must sit in an object that the game's use of the bridge pulls in anyway.
#include "shell/ndk_helper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

#include "engine/action/action.h"
#include "engine/platform/log.h"
#include "engine/platform/settings_store.h"
#include "shell/banner_scale.h"

// ---- value objects ----

NDKValue::Ptr NDKValue::string(std::string text) {
    auto v = std::make_shared<NDKValue>(Kind::String);
    v->text_ = std::move(text);
    return v;
}

NDKValue::Ptr NDKValue::dictionary(
    std::initializer_list<std::pair<const std::string, Ptr>> members) {
    auto v = std::make_shared<NDKValue>(Kind::Dictionary);
    for (const auto& [key, value] : members) v->set(key, value);
    return v;
}

NDKValue::Ptr NDKValue::array(std::vector<Ptr> elements) {
    auto v = std::make_shared<NDKValue>(Kind::Array);
    for (auto& e : elements) v->append(std::move(e));
    return v;
}

NDKValue::Ptr NDKValue::get(const std::string& key) const {
    auto it = members_.find(key);
    return it == members_.end() ? nullptr : it->second;
}

std::string NDKValue::getText(const std::string& key, const std::string& def) const {
    Ptr v = get(key);
    return v && v->isString() ? v->text() : def;
}

void NDKValue::set(const std::string& key, Ptr value) {
    if (value)
        members_[key] = std::move(value);
    else
        members_.erase(key);
}

void NDKValue::append(Ptr value) {
    if (value) elements_.push_back(std::move(value));
}

// ---- conversions ----

namespace {

// A double as a standard output stream writes it by default: 6 significant digits,
// exponent form when needed (2.5 -> "2.5", 1e20 -> "1e+20"), whatever the global locale.
std::string realText(double d) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << d;
    return out.str();
}

// Jansson takes UTF-8 only; a text that is not gives no value.
json_t* jsonString(const std::string& text) {
    json_t* s = json_stringn(text.data(), text.size());
    if (!s) eng::log("bridge: a text is not UTF-8 and is left out of the message");
    return s;
}

}  // namespace

NDKValue::Ptr NDKHelper::GetObjectFromJson(json_t* value) {
    if (!value) return nullptr;
    switch (json_typeof(value)) {
        case JSON_OBJECT: {
            auto dict = NDKValue::dictionary();
            const char* key;
            json_t* member;
            json_object_foreach(value, key, member) {
                dict->set(key, GetObjectFromJson(member));
            }
            return dict;
        }
        case JSON_ARRAY: {
            auto arr = NDKValue::array();
            size_t i;
            json_t* element;
            json_array_foreach(value, i, element) {
                arr->append(GetObjectFromJson(element));
            }
            return arr;
        }
        case JSON_STRING:
            return NDKValue::string(
                std::string(json_string_value(value), json_string_length(value)));
        case JSON_INTEGER:
            return NDKValue::string(
                std::to_string(static_cast<long long>(json_integer_value(value))));
        case JSON_REAL:
            return NDKValue::string(realText(json_real_value(value)));
        case JSON_TRUE:
            return NDKValue::string("1");
        case JSON_FALSE:
            return NDKValue::string("0");
        case JSON_NULL:
            return nullptr;
    }
    return nullptr;
}

json_t* NDKHelper::GetJsonFromObject(const NDKValue* object) {
    if (!object) return nullptr;
    switch (object->kind()) {
        case NDKValue::Kind::String:
            return jsonString(object->text());
        case NDKValue::Kind::Dictionary: {
            json_t* obj = json_object();
            for (const auto& [key, member] : object->members()) {
                json_t* v = GetJsonFromObject(member.get());
                // Steals v, even when the key is refused (not UTF-8).
                if (v && json_object_set_new(obj, key.c_str(), v) != 0)
                    eng::log("bridge: key \"%s\" is not UTF-8 and is left out", key.c_str());
            }
            return obj;
        }
        case NDKValue::Kind::Array: {
            json_t* arr = json_array();
            for (const auto& element : object->elements()) {
                if (json_t* v = GetJsonFromObject(element.get())) json_array_append_new(arr, v);
            }
            return arr;
        }
    }
    return nullptr;
}

// ---- outgoing ----

void SendMessageWithParams(const std::string& name, const NDKValue::Ptr& params) {
    if (name.empty()) return;
    json_t* nameValue = jsonString(name);
    if (!nameValue) return;
    json_t* message = json_object();
    json_object_set_new(message, "calling_method_name", nameValue);
    if (params) {
        if (json_t* p = NDKHelper::GetJsonFromObject(params.get()))
            json_object_set_new(message, "calling_method_params", p);
    }

    // No phone side (no method registered): nothing is sent.
    const eng::NativeMethod* method =
        eng::nativeRegistry().find(kNDKPlatformClass, kNDKPlatformMethod, kNDKPlatformSignature);
    if (method) {
        char* text = json_dumps(message, JSON_COMPACT | JSON_ENSURE_ASCII);
        if (text) {
            // A copy: the method may register over its own entry while it runs.
            eng::NativeMethod call = *method;
            std::string argument(text);
            std::free(text);
            call(argument);
        } else {
            eng::log("bridge: could not write the message \"%s\"", name.c_str());
        }
    }
    json_decref(message);
}

// ---- handlers ----

std::vector<NDKCallbackNode> NDKHelper::selectorList;

void NDKHelper::AddSelector(const std::string& groupName, const std::string& name,
                            NDKSelector selector, eng::Node* target) {
    selectorList.emplace_back(groupName, name, selector, target);
}

void NDKHelper::RemoveAtIndex(size_t index) {
    if (index >= selectorList.size()) return;
    if (index + 1 != selectorList.size()) selectorList[index] = std::move(selectorList.back());
    selectorList.pop_back();
}

void NDKHelper::RemoveSelectorsInGroup(const std::string& groupName) {
    // The last handler moves into the freed place, so that place is looked at again.
    size_t i = 0;
    while (i < selectorList.size()) {
        if (selectorList[i].getGroup() == groupName)
            RemoveAtIndex(i);
        else
            ++i;
    }
}

// ---- incoming ----

namespace {

// The banner answer's "bundleid": the height in pixels as text. A number or a boolean
// instead of a text is read as the text the platform side would have written: a real
// by its whole part (90.7 reads as 90), true as "1", false as "0".
std::string bundleText(json_t* bundle) {
    if (json_is_string(bundle))
        return std::string(json_string_value(bundle), json_string_length(bundle));
    if (json_is_integer(bundle))
        return std::to_string(static_cast<long long>(json_integer_value(bundle)));
    if (json_is_real(bundle)) {
        // Fixed notation, never an exponent ("1e+300" would read as 1).
        char text[32];
        const double v = json_real_value(bundle);
        if (v >= 1e18) return "999999999999999999999";  // saturates like a long text
        std::snprintf(text, sizeof text, "%.0f", std::trunc(v));
        return text;
    }
    if (json_is_boolean(bundle)) return json_is_true(bundle) ? "1" : "0";
    return {};
}

void handleBannerAnswer(json_t* bundle) {
    long long height = bannerHeightFromText(bundleText(bundle));
    eng::settings().setInt("adData", height);
    eng::settings().setBool("scaleY", true);
    int screenHeight = deviceSceneHeight();
    eng::log("ad size form java %f", static_cast<double>(height));
    eng::log("device scene height %d", screenHeight);
    eng::log("scale of scene %f", bannerScale(height, screenHeight));
    SendMessageWithParams("hideAd");
    eng::log("breaked here");
}

}  // namespace

void NDKHelper::HandleMessage(json_t* methodName, json_t* methodParams) {
    if (!json_is_string(methodName)) return;
    const char* name = json_string_value(methodName);

    const NDKCallbackNode* found = nullptr;
    for (const NDKCallbackNode& node : selectorList) {
        if (node.getName() == name) {
            found = &node;
            break;
        }
    }
    if (!found) return;  // nobody answers this name

    if (json_t* bundle = json_object_get(methodParams, "bundleid")) {
        handleBannerAnswer(bundle);
        return;
    }

    std::shared_ptr<eng::Node> target = found->lockTarget();
    if (!target) {
        eng::log("bridge: \"%s\" dropped: its target has been released", name);
        return;
    }
    // The action belongs to the target and dies with it, so a scene replaced before the
    // next frame never gets the call; the closure keeps the data alive until it runs.
    NDKSelector selector = found->getSelector();
    NDKValue::Ptr data = GetObjectFromJson(methodParams);
    eng::Node* node = target.get();
    node->runAction(eng::call([node, selector, data] { (node->*selector)(node, data.get()); }));
}

extern "C" void Java_com_brindlefox_MarigoldTidewaterVoyage_AndroidNDKHelper_CPPNativeCallHandler(
    eng::NativeEnv* /*env*/, eng::NativeObject* /*caller*/, eng::NativeString* json) {
    const std::string empty;
    const std::string& text = json ? json->text : empty;
    json_error_t error;
    json_t* root = json_loadb(text.data(), text.size(), 0, &error);
    if (!root) {
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        return;
    }
    NDKHelper::HandleMessage(json_object_get(root, "calling_method_name"),
                             json_object_get(root, "calling_method_params"));
    json_decref(root);
}
