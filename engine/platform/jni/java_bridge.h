// The native-interface service over a real JVM: a static Java method registered in the
// engine's native registry (engine/platform/native_registry), so the game's bridge sends
// through JNI without knowing it. Also the JNI chores every call needs: the calling
// thread's environment (a thread the JVM does not know, such as the game's frame-loop
// thread, is attached on first use and detached when it ends), strings both ways
// (UTF-8 here, UTF-16 in Java) and pending Java exceptions.
//
// Built only into the JNI library (host/jni), where <jni.h> is at hand.
#pragma once

#include <jni.h>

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

// Calls the static method `name` `signature` of `className` ("a/b/C") with one string;
// false (logged) when the class or method cannot be found or the call threw. The class
// and string references are released before it returns.
bool callStaticStringMethod(const char* className, const char* name, const char* signature,
                            const std::string& argument);

// Registers `className`.`name` `signature` (one String, returning void) in the engine's
// native registry, so NativeRegistry::find and callStaticMethod reach the Java method.
void registerJavaMethod(const std::string& className, const std::string& name,
                        const std::string& signature);

}  // namespace eng::jni
