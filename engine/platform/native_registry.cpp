// Native-interface registry: a map from (class, method, signature) to a callable.
#include "engine/platform/native_registry.h"

namespace eng {

// Keeps callables in a map keyed by class, method and signature, so overloads differing only in
// signature are separate entries. Calls go through the same lookup as find, and an unknown key
// yields false without running anything.
void NativeRegistry::registerStaticMethod(const std::string& className,
                                          const std::string& methodName,
                                          const std::string& signature, NativeMethod method) {
    methods_[Key{className, methodName, signature}] = std::move(method);
}

const NativeMethod* NativeRegistry::find(const std::string& className,
                                         const std::string& methodName,
                                         const std::string& signature) const {
    auto it = methods_.find(Key{className, methodName, signature});
    // An entry holding an empty function counts as unregistered, since invoking it would throw.
    if (it == methods_.end() || !it->second) return nullptr;
    // Points into the map's node: adding other keys leaves it valid, while registering the same
    // key again changes the function behind it.
    return &it->second;
}

bool NativeRegistry::callStaticMethod(const std::string& className, const std::string& methodName,
                                      const std::string& signature,
                                      const std::string& argument) const {
    const NativeMethod* method = find(className, methodName, signature);
    if (!method) return false;
    NativeMethod copy = *method;  // the call may register over its own entry
    copy(argument);
    return true;
}

NativeRegistry& nativeRegistry() {
    static NativeRegistry registry;
    return registry;
}

}  // namespace eng
