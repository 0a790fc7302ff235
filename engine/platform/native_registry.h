// Native-interface registry: static platform methods by class name, method name and
// signature. The host registers the phone side's methods; game code looks one up and calls it
// with a string. Also the small types of the phone side's exported answer entry point.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace eng {

using NativeMethod = std::function<void(const std::string&)>;

class NativeRegistry {
  public:
    // Replaces a method already registered under the same class, name and signature.
    void registerStaticMethod(const std::string& className, const std::string& methodName,
                              const std::string& signature, NativeMethod method);
    // The method, or null when none is registered. Valid until clear().
    [[nodiscard]] const NativeMethod* find(const std::string& className,
                                           const std::string& methodName,
                                           const std::string& signature) const;
    // Calls the method with the argument; false when none is registered.
    [[nodiscard]] bool callStaticMethod(const std::string& className, const std::string& methodName,
                                        const std::string& signature,
                                        const std::string& argument) const;
    void clear() { methods_.clear(); }

  private:
    using Key = std::tuple<std::string, std::string, std::string>;
    std::map<Key, NativeMethod> methods_;
};

// The process's registry.
NativeRegistry& nativeRegistry();

// Arguments of the exported entry point through which the phone side answers: the calling
// environment, the calling object, and the message. Opaque on this side except the text.
struct NativeEnv {};
struct NativeObject {};
struct NativeString {
    std::string text;
};

}  // namespace eng
