// The native-interface service over a real JVM: a static Java method registered in the
// engine's native registry (engine/platform/native_registry), so the game's bridge sends
// through JNI without knowing it. Also the JNI chores every call needs: the Java classes
// and static methods, found once at load and kept for every thread; the calling thread's
// environment (a thread the JVM does not know, such as the game's frame-loop thread, is
// attached on first use and detached when it ends); strings both ways (UTF-8 here,
// UTF-16 in Java) and pending Java exceptions.
//
// Built only into the JNI library (host/jni), where <jni.h> is at hand.
#pragma once

#include <jni.h>

#include <initializer_list>
#include <string>

namespace eng::jni {

// The process's JVM, from JNI_OnLoad.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// This thread's environment, attaching the thread when the JVM does not know it; null
// (logged) when there is no JVM or the attachment fails.
[[nodiscard]] JNIEnv* threadEnv();

// A Java string's text as UTF-8 (unpaired surrogates become U+FFFD); "" for null.
std::string toUtf8(JNIEnv* env, jstring text);
// A new local reference to a Java string of the UTF-8 text (bad bytes become U+FFFD);
// null when the JVM is out of memory.
jstring newString(JNIEnv* env, const std::string& utf8);

// Describes and clears a pending Java exception; true when there was one.
bool clearException(JNIEnv* env, const char* during);

// One static method of a Java class that the native side calls.
struct StaticMethodSignature {
    const char* name;
    const char* signature;
};

// Looks up `className` ("a/b/C") and its static `methods` once, keeping a global
// reference to the class and the method ids for calls from any thread. Call it where the
// app's class loader is the one FindClass searches: in JNI_OnLoad (a thread attached from
// native code later searches only the system class loader). A class or method that is
// missing is one log line here, naming it with its signature; calls to it then fail
// without a log line of their own each time (see droppedCalls). False when anything is
// missing.
bool bindStaticMethods(JNIEnv* env, const char* className,
                       std::initializer_list<StaticMethodSignature> methods);
// Releases every class reference bindStaticMethods kept (JNI_OnUnload); later calls fail.
void releaseBoundMethods(JNIEnv* env);
// How many calls found their method missing since load (each is otherwise silent after
// the first, which is logged once per method).
long droppedCalls();

// Calls a bound static method `name` `signature` of `className` with `args` (as many as
// the signature takes) on this thread, attaching it when needed. False when the method was
// not bound (missing at load), there is no environment, or the call threw (logged).
bool callStaticVoid(const char* className, const char* name, const char* signature,
                    const jvalue* args = nullptr);
// The same for a method returning boolean; false on any failure.
bool callStaticBoolean(const char* className, const char* name, const char* signature,
                       const jvalue* args = nullptr);
// The same for a method taking one String and returning void; the string is released
// before it returns.
bool callStaticStringMethod(const char* className, const char* name, const char* signature,
                            const std::string& argument);

// Registers `className`.`name` `signature` (one String, returning void) in the engine's
// native registry, so NativeRegistry::find and callStaticMethod reach the Java method.
// A method missing at load is registered all the same: a send to it is dropped (counted).
void registerJavaMethod(const std::string& className, const std::string& name,
                        const std::string& signature);

}  // namespace eng::jni
