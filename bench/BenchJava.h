// The in-process JVM of the benchmarks that call natives from Java: the test
// application's MalvornJNILIB, the binding's Java classes and the
// benchmarks' own Java loops (bench/java) on its class path, and no
// -Xcheck:jni (the checked JNI copies every critical array to guard its
// bounds, which is part of what these benchmarks measure). Loading the
// engine class loads libmalvorn.so, whose natives the binding's class then
// binds to.
#pragma once

#include <jni.h>

#include <cstdlib>
#include <string>

#include "support/JVM.h"

namespace mvrbench {

inline JNIEnv* JavaEnv() {
    static JNIEnv* s_pEnv = [] {
        std::string strClassPath = std::string("-Djava.class.path=") + mvrtest::kJavaClassesApp +
                                   ":" MVR_BINARY_DIR "/binding/java/classes:" MVR_BINARY_DIR "/bench/java";
        std::string strLibrary = std::string("-Dmvr.library=") + MVR_LIBRARY_PATH;
        JavaVMOption options[] = {{const_cast<char*>(strClassPath.c_str()), nullptr},
                                  {const_cast<char*>(strLibrary.c_str()), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args = {};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 3;
        args.options = options;
        JavaVM* pVM = nullptr;
        void* pEnv = nullptr;
        if (JNI_CreateJavaVM(&pVM, &pEnv, &args) != JNI_OK) std::abort();
        JNIEnv* p = static_cast<JNIEnv*>(pEnv);
        if (jclass pClass = mvrtest::FindEngineClass(p)) p->DeleteLocalRef(pClass);
        return p;
    }();
    return s_pEnv;
}

}  // namespace mvrbench
