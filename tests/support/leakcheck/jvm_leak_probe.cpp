// A test program that starts the in-process JVM and, when MVR_LEAK is set,
// leaks one block of 4321 bytes: under LeakSanitizer, with the options the
// tests run with, the leak must fail it; without the leak it passes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/JVM.h"

namespace {

char* volatile g_pLast = nullptr;

[[gnu::noinline]] void LoseABlock() {
    g_pLast = new char[4321];
    g_pLast[0] = 1;
    g_pLast = nullptr;
}

}  // namespace

TEST(JVMLeakProbe, StartsTheJVMAndLeaksWhenAsked) {
    JNIEnv* pEnv = mvrtest::JVMEnv();
    ASSERT_NE(pEnv, nullptr);
    // Some Java work, so that the JVM's threads have run.
    jstring pText = pEnv->NewStringUTF("probe");
    ASSERT_NE(pText, nullptr);
    pEnv->DeleteLocalRef(pText);
    if (std::getenv("MVR_LEAK") != nullptr) LoseABlock();
}
