// JNI chores and the registry entry that forwards to a static Java method.
#include "engine/platform/jni/java_bridge.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/native_registry.h"

namespace eng::jni {
namespace {

// Carries calls from native threads to static Java methods that were looked up beforehand,
// converting text between UTF-8 and UTF-16 on the way. bindStaticMethods() resolves classes and
// method ids into a table under a mutex; the callStatic functions go through prepare(), which
// finds the entry and then the thread's environment, and they clear what the Java side throws.
// setJavaVM() has to come before threadEnv(), and binding before the first call: a call to an
// unbound method leaves an empty entry that later lookups meet first.
JavaVM* g_vm = nullptr;
constexpr char32_t kReplacement = 0xFFFD;

// Detaches, at the end of a thread that threadEnv() attached, so the JVM neither keeps a
// dead thread nor waits for it at its own end.
struct Attachment {
    // Stays false on a thread the JVM already knew, so the destructor leaves that thread attached.
    bool attached = false;
    ~Attachment() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local Attachment t_attachment;

// Writes one to four bytes by the size of the code point: U+20AC takes the third branch and
// becomes E2 82 AC. Surrogates are not checked here; toUtf8() replaces unpaired ones before
// calling.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point from UTF-8 at `i` (advanced past it); malformed input gives U+FFFD
// and skips one byte.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    // The number of continuation bytes the lead byte announces; -1 for a byte that cannot lead,
    // such as a stray continuation byte 0x80.
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    if (extra == 0) {
        ++i;
        return lead;
    }
    // The index i + extra is the sequence's last byte, so a sequence cut off by the end of the
    // text is refused before anything past it is read.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    // Keeps the lead byte's payload bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // continuation bytes.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code point that needs each length. C0 80 decodes to 0, below 0x80, so this
    // overlong form is refused, as are surrogates and values past U+10FFFF.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return c;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    g_vm = vm;
}

JavaVM* javaVM() {
    return g_vm;
}

JNIEnv* threadEnv() {
    if (!g_vm) {
        log("jni: no Java VM (the library was not loaded by one)");
        return nullptr;
    }
    void* env = nullptr;
    jint got = g_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) {
        log("jni: GetEnv failed (%d)", static_cast<int>(got));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("voyage-frame-loop"), nullptr};
    if (g_vm->AttachCurrentThread(&env, &args) != JNI_OK) {
        log("jni: this thread cannot be attached to the Java VM");
        return nullptr;
    }
    // Set only after this function's own attachment succeeded; later calls on the thread return
    // early through GetEnv.
    t_attachment.attached = true;
    return static_cast<JNIEnv*>(env);
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(n));
    env->GetStringRegion(text, 0, n, units.data());
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
            // extra increment skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        appendUtf8(out, c);
    }
    return out;
}

jstring newString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = nextCodePoint(utf8, i);
        if (c >= 0x10000) {
            // Splits the code point into a pair, the reverse of toUtf8(): U+1F600 less 0x10000 is
            // 0xF600, whose upper bits give D83D and lower ten DE00.
            c -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (c >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(c));
        }
    }
    return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

// Runs after each Java call, because most JNI functions must not be called while an exception is
// pending.
bool clearException(JNIEnv* env, const char* during) {
    if (!env->ExceptionCheck()) return false;
    log("jni: a Java exception during %s", during);
    env->ExceptionDescribe();
    env->ExceptionClear();
    return true;
}

namespace {

// A static method looked up at load: its class's global reference (shared by the class's
// methods, owned by g_classes) and its id, both null when it was missing.
struct BoundMethod {
    std::string className, name, signature;
    jclass cls = nullptr;
    jmethodID id = nullptr;
    bool reported = false;  // its first failed call was logged
};

// Guards g_bound and g_classes; g_dropped is atomic, so droppedCalls() reads it without the lock.
std::mutex g_boundMutex;
std::vector<BoundMethod> g_bound;
std::vector<jclass> g_classes;
std::atomic<long> g_dropped{0};

// The class and id of a bound method; {null, null} when it is missing or was never bound,
// which is logged the first time only.
std::pair<jclass, jmethodID> boundMethod(const char* className, const char* name,
                                         const char* signature) {
    std::lock_guard<std::mutex> lock(g_boundMutex);
    BoundMethod* found = nullptr;
    for (BoundMethod& m : g_bound) {
        if (m.name == name && m.signature == signature && m.className == className) {
            found = &m;
            break;
        }
    }
    if (found && found->id) return {found->cls, found->id};
    // Counts every call that finds no method id, including those no longer logged. A call that
    // fails for want of an environment is not counted.
    g_dropped.fetch_add(1, std::memory_order_relaxed);
    if (!found) {
        // Keeps an entry without an id, so the next call to the same method finds it already
        // reported.
        g_bound.push_back({className, name, signature});
        found = &g_bound.back();
    }
    if (!found->reported) {
        found->reported = true;
        log("jni: call to %s.%s %s dropped: the method was not found when the library was "
            "loaded; further calls to it are dropped without a line each",
            className, name, signature);
    }
    return {nullptr, nullptr};
}

// The call's environment and method, or false when the call cannot be made.
bool prepare(const char* className, const char* name, const char* signature, JNIEnv*& env,
             jclass& cls, jmethodID& id) {
    std::tie(cls, id) = boundMethod(className, name, signature);
    if (!id) return false;
    env = threadEnv();
    return env != nullptr;
}

}  // namespace

bool bindStaticMethods(JNIEnv* env, const char* className,
                       std::initializer_list<StaticMethodSignature> methods) {
    jclass global = nullptr;
    if (jclass local = env->FindClass(className)) {
        // A local reference ends with the native call that made it and belongs to one thread; the
        // global one serves later calls from any thread and keeps the class loaded, which keeps
        // its method ids valid.
        global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
    } else {
        env->ExceptionClear();  // the NoClassDefFoundError: the line below says it
        log("jni: no class %s in the class loader that loaded this library; none of its %zu "
            "static methods can be called",
            className, methods.size());
    }
    bool all = global != nullptr;
    std::lock_guard<std::mutex> lock(g_boundMutex);
    if (global) g_classes.push_back(global);
    for (const StaticMethodSignature& wanted : methods) {
        BoundMethod m{className, wanted.name, wanted.signature, global, nullptr};
        if (global) {
            m.id = env->GetStaticMethodID(global, wanted.name, wanted.signature);
            if (!m.id) {
                env->ExceptionClear();  // the NoSuchMethodError: the line below says it
                log("jni: no static method %s %s in %s", wanted.name, wanted.signature, className);
                all = false;
            }
        }
        // Stored even without an id, so a later call finds the entry and is dropped with one log
        // line.
        g_bound.push_back(std::move(m));
    }
    return all;
}

// No call may be under way here: boundMethod() hands out the class reference and gives up the lock
// before the call uses it. Later calls find no entry and are dropped.
void releaseBoundMethods(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(g_boundMutex);
    for (jclass c : g_classes) env->DeleteGlobalRef(c);
    g_classes.clear();
    g_bound.clear();
}

long droppedCalls() {
    return g_dropped.load(std::memory_order_relaxed);
}

bool callStaticVoid(const char* className, const char* name, const char* signature,
                    const jvalue* args) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!prepare(className, name, signature, env, cls, id)) return false;
    env->CallStaticVoidMethodA(cls, id, args);
    return !clearException(env, name);
}

// False can mean that the call was not made, that it threw, or that Java returned false.
bool callStaticBoolean(const char* className, const char* name, const char* signature,
                       const jvalue* args) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!prepare(className, name, signature, env, cls, id)) return false;
    const bool result = env->CallStaticBooleanMethodA(cls, id, args) == JNI_TRUE;
    // The exception check comes first so that it runs whatever the result was; a result from a
    // call that threw is discarded.
    return !clearException(env, name) && result;
}

bool callStaticStringMethod(const char* className, const char* name, const char* signature,
                            const std::string& argument) {
    JNIEnv* env;
    jclass cls;
    jmethodID id;
    if (!prepare(className, name, signature, env, cls, id)) return false;
    jstring text = newString(env, argument);
    if (!text) {
        clearException(env, "NewString");
        return false;
    }
    jvalue arg;
    arg.l = text;
    env->CallStaticVoidMethodA(cls, id, &arg);
    const bool ok = !clearException(env, name);
    // A thread attached from native code has no Java caller to return to, so its local references
    // would pile up until it detaches.
    env->DeleteLocalRef(text);
    return ok;
}

void registerJavaMethod(const std::string& className, const std::string& name,
                        const std::string& signature) {
    // The lambda holds its own copies of the three names, as it outlives this call. The method is
    // looked up at each call, not here, and the outcome is not passed back to the registry's
    // caller.
    nativeRegistry().registerStaticMethod(
        className, name, signature, [className, name, signature](const std::string& text) {
            callStaticStringMethod(className.c_str(), name.c_str(), signature.c_str(), text);
        });
}

}  // namespace eng::jni
