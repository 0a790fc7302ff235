// Native-interface registry: lookup by class, method and signature, and calls with a string.
#include "engine/platform/native_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises a registry that finds a callable by the exact triple of class, method and signature.
// The tests fill a fresh registry with lambdas that write into local variables, then reach them
// through find, which gives a pointer or null, or through callStaticMethod, which looks up and
// calls in one step and returns whether there was a match. The three constants form the one key
// registered here.
const std::string kClass = "com/brindlefox/MarigoldTidewaterVoyage/AndroidNDKHelper";
// The spelling is part of the key. The first test expects null for "ReceiveCppMessage", so
// changing the letters here to that form would make that check fail.
const std::string kMethod = "RecieveCppMessage";
const std::string kSignature = "(Ljava/lang/String;)V";

TEST(NativeRegistry, FindsOnlyTheExactClassMethodAndSignature) {
    eng::NativeRegistry registry;
    std::vector<std::string> received;
    registry.registerStaticMethod(kClass, kMethod, kSignature,
                                  [&](const std::string& s) { received.push_back(s); });

    const eng::NativeMethod* method = registry.find(kClass, kMethod, kSignature);
    ASSERT_NE(method, nullptr);
    (*method)(R"({"calling_method_name":"showAd"})");
    EXPECT_TRUE(registry.callStaticMethod(kClass, kMethod, kSignature, "second"));
    EXPECT_EQ(received,
              (std::vector<std::string>{R"({"calling_method_name":"showAd"})", "second"}));

    EXPECT_EQ(registry.find(kClass, kMethod, "(I)V"), nullptr);
    EXPECT_EQ(registry.find(kClass, "ReceiveCppMessage", kSignature), nullptr);
    EXPECT_EQ(registry.find("com/other/Helper", kMethod, kSignature), nullptr);
    EXPECT_FALSE(registry.callStaticMethod(kClass, kMethod, "(I)V", "lost"));
    EXPECT_EQ(received.size(), 2u);

    registry.clear();
    EXPECT_EQ(registry.find(kClass, kMethod, kSignature), nullptr);
}

TEST(NativeRegistry, RegisteringAgainReplacesTheMethod) {
    eng::NativeRegistry registry;
    std::string last;
    registry.registerStaticMethod(kClass, kMethod, kSignature,
                                  [&](const std::string&) { last = "old"; });
    registry.registerStaticMethod(kClass, kMethod, kSignature,
                                  [&](const std::string&) { last = "new"; });
    EXPECT_TRUE(registry.callStaticMethod(kClass, kMethod, kSignature, ""));
    EXPECT_EQ(last, "new");
}

}  // namespace
