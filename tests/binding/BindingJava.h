// Calls the natives of Plexaro3DNativeJNI through the Java class, in the test
// program's JVM (-Xcheck:jni), the way the proxies call them.
//
// The JVM is started with the engine's test classes and the binding's
// compiled Java class on its class path. Each native's JNI signature is read
// from the generated Java declaration, and every call checks that the C++
// arguments match it (jlong for addresses, jobject for proxies, ...).
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/JVM.h"

namespace bindtest {

inline std::string JavaTypeToDescriptor(std::string t) {
    std::string strArray;
    while (t.size() > 2 && t.compare(t.size() - 2, 2, "[]") == 0) {
        strArray += "[";
        t.resize(t.size() - 2);
    }
    static const std::map<std::string, std::string> kPrims = {
        {"void", "V"}, {"boolean", "Z"}, {"byte", "B"},  {"char", "C"},  {"short", "S"},
        {"int", "I"},  {"long", "J"},    {"float", "F"}, {"double", "D"}};
    const auto it = kPrims.find(t);
    if (it != kPrims.end()) return strArray + it->second;
    if (t == "String") return strArray + "Ljava/lang/String;";
    if (t.find('.') != std::string::npos) {
        for (char& c : t)
            if (c == '.') c = '/';
        return strArray + "L" + t + ";";
    }
    return strArray + "Lcom/plexaro/quantoplot/interop/" + t + ";";
}

// A Java class that declares natives: its JNI name and its generated source.
struct NativeSet {
    const char* pClass;
    const char* pSource;
};
inline const NativeSet kBinding = {
    "com/plexaro/quantoplot/interop/Plexaro3DNativeJNI",
    MVR_BINARY_DIR "/binding/java/src/com/plexaro/quantoplot/interop/Plexaro3DNativeJNI.java"};
// The class the calls below go to (the binding's, unless a test says else).
inline const NativeSet*& CurrentSet() {
    static const NativeSet* s_pSet = &kBinding;
    return s_pSet;
}
// Extra class path entries for the JVM (set before it starts).
inline std::string& ExtraClassPath() {
    static std::string s_str;
    return s_str;
}

// The natives' JNI signatures, from the generated Java class.
inline std::map<std::string, std::string> ReadSignatures(const char* pSource) {
    {
        std::map<std::string, std::string> m;
        std::ifstream in(pSource);
        std::string line;
        const std::string kHead = "public final static native ";
        while (std::getline(in, line)) {
            const size_t uiHead = line.find(kHead);
            if (uiHead == std::string::npos) continue;
            std::string rest = line.substr(uiHead + kHead.size());
            const size_t uiSpace = rest.find(' ');
            const std::string strResult = rest.substr(0, uiSpace);
            const size_t uiOpen = rest.find('(');
            const std::string strName = rest.substr(uiSpace + 1, uiOpen - uiSpace - 1);
            const std::string strParams = rest.substr(uiOpen + 1, rest.find(')') - uiOpen - 1);
            std::string strSig = "(";
            size_t uiPos = 0;
            while (uiPos < strParams.size()) {
                size_t uiComma = strParams.find(',', uiPos);
                if (uiComma == std::string::npos) uiComma = strParams.size();
                std::string strParam = strParams.substr(uiPos, uiComma - uiPos);
                while (!strParam.empty() && strParam[0] == ' ') strParam.erase(0, 1);
                strSig += JavaTypeToDescriptor(strParam.substr(0, strParam.find(' ')));
                uiPos = uiComma + 1;
            }
            m[strName] = strSig + ")" + JavaTypeToDescriptor(strResult);
        }
        return m;
    }
}

inline const std::map<std::string, std::string>& Signatures() {
    static std::map<const NativeSet*, std::map<std::string, std::string>> s_Sets;
    auto it = s_Sets.find(CurrentSet());
    if (it == s_Sets.end()) it = s_Sets.emplace(CurrentSet(), ReadSignatures(CurrentSet()->pSource)).first;
    return it->second;
}

inline JNIEnv* Env() {
    static JNIEnv* s_pEnv = mvrtest::StartJVM(std::string(mvrtest::kJavaClassesApp) + ":" MVR_BINARY_DIR
                                              "/binding/java/classes" + ExtraClassPath());
    return s_pEnv;
}

inline jclass NativeClass() {
    static std::map<const NativeSet*, jclass> s_Classes;
    auto it = s_Classes.find(CurrentSet());
    if (it != s_Classes.end()) return it->second;
    JNIEnv* pEnv = Env();
    jclass pLocal = pEnv->FindClass(CurrentSet()->pClass);
    if (!pLocal) {
        pEnv->ExceptionDescribe();
        std::abort();
    }
    jclass pGlobal = static_cast<jclass>(pEnv->NewGlobalRef(pLocal));
    pEnv->DeleteLocalRef(pLocal);
    s_Classes[CurrentSet()] = pGlobal;
    return pGlobal;
}

// One argument with the descriptor letter it stands for.
struct Arg {
    jvalue v;
    char cKind;
    Arg(jlong l) : cKind('J') { v.j = l; }
    Arg(jint i) : cKind('I') { v.i = i; }
    Arg(jfloat f) : cKind('F') { v.f = f; }
    Arg(jdouble d) : cKind('D') { v.d = d; }
    Arg(jshort s) : cKind('S') { v.s = s; }
    Arg(jchar c) : cKind('C') { v.c = c; }
    Arg(bool b) : cKind('Z') { v.z = b ? JNI_TRUE : JNI_FALSE; }
    Arg(jobject o) : cKind('L') { v.l = o; }
    Arg(std::nullptr_t) : cKind('L') { v.l = nullptr; }
};

// Descriptor letters of the parameters ('L' for objects and arrays).
inline std::string ParamKinds(const std::string& strSig) {
    std::string out;
    for (size_t n = 1; n < strSig.size() && strSig[n] != ')'; ++n) {
        char c = strSig[n];
        if (c == '[') {
            while (strSig[n] == '[') ++n;
            if (strSig[n] == 'L') n = strSig.find(';', n);
            out += 'L';
            continue;
        }
        if (c == 'L') n = strSig.find(';', n);
        out += c;
    }
    return out;
}

// The pending Java exception as "ClassName: message" (cleared), or "".
inline std::string TakeException() {
    JNIEnv* pEnv = Env();
    jthrowable pThrown = pEnv->ExceptionOccurred();
    if (!pThrown) return "";
    pEnv->ExceptionClear();
    jclass pClass = pEnv->GetObjectClass(pThrown);
    jclass pClassClass = pEnv->FindClass("java/lang/Class");
    jstring pClassName = static_cast<jstring>(
        pEnv->CallObjectMethod(pClass, pEnv->GetMethodID(pClassClass, "getName", "()Ljava/lang/String;")));
    if (pEnv->ExceptionCheck()) pEnv->ExceptionClear();
    jclass pThrowable = pEnv->FindClass("java/lang/Throwable");
    jstring pMessage = static_cast<jstring>(
        pEnv->CallObjectMethod(pThrown, pEnv->GetMethodID(pThrowable, "getMessage", "()Ljava/lang/String;")));
    if (pEnv->ExceptionCheck()) pEnv->ExceptionClear();
    auto text = [&](jstring s) {
        if (!s) return std::string("(null)");
        const char* p = pEnv->GetStringUTFChars(s, nullptr);
        std::string r(p);
        pEnv->ReleaseStringUTFChars(s, p);
        pEnv->DeleteLocalRef(s);
        return r;
    };
    std::string out = text(pClassName) + ": " + text(pMessage);
    pEnv->DeleteLocalRef(pThrowable);
    pEnv->DeleteLocalRef(pClassClass);
    pEnv->DeleteLocalRef(pClass);
    pEnv->DeleteLocalRef(pThrown);
    return out;
}

// Calls the static native; R is the Java result type (void, jboolean, jint,
// jlong, jfloat, jdouble, jshort, jobject).
template <class R>
R Call(const char* pName, std::vector<Arg> args) {
    JNIEnv* pEnv = Env();
    if (pEnv->ExceptionCheck()) {
        ADD_FAILURE() << "calling " << pName << " with an exception pending: " << TakeException();
    }
    const auto it = Signatures().find(pName);
    if (it == Signatures().end()) {
        ADD_FAILURE() << "no native " << pName;
        return R();
    }
    const std::string& strSig = it->second;
    const std::string strKinds = ParamKinds(strSig);
    std::string strGiven;
    for (const Arg& a : args) strGiven += a.cKind;
    if (strKinds != strGiven) {
        ADD_FAILURE() << pName << strSig << ": arguments given as " << strGiven;
        return R();
    }
    jmethodID pMethod = pEnv->GetStaticMethodID(NativeClass(), pName, strSig.c_str());
    if (!pMethod) {
        ADD_FAILURE() << "Java does not bind " << pName << strSig << ": " << TakeException();
        return R();
    }
    std::vector<jvalue> values;
    for (const Arg& a : args) values.push_back(a.v);
    const jvalue* pArgs = values.empty() ? nullptr : values.data();
    // The call is followed by an exception check, as -Xcheck:jni wants.
    if constexpr (std::is_same_v<R, void>) {
        pEnv->CallStaticVoidMethodA(NativeClass(), pMethod, pArgs);
        pEnv->ExceptionCheck();
    } else {
        R r;
        if constexpr (std::is_same_v<R, jboolean>) {
            r = pEnv->CallStaticBooleanMethodA(NativeClass(), pMethod, pArgs);
        } else if constexpr (std::is_same_v<R, jint>) {
            r = pEnv->CallStaticIntMethodA(NativeClass(), pMethod, pArgs);
        } else if constexpr (std::is_same_v<R, jlong>) {
            r = pEnv->CallStaticLongMethodA(NativeClass(), pMethod, pArgs);
        } else if constexpr (std::is_same_v<R, jfloat>) {
            r = pEnv->CallStaticFloatMethodA(NativeClass(), pMethod, pArgs);
        } else if constexpr (std::is_same_v<R, jdouble>) {
            r = pEnv->CallStaticDoubleMethodA(NativeClass(), pMethod, pArgs);
        } else if constexpr (std::is_same_v<R, jshort>) {
            r = pEnv->CallStaticShortMethodA(NativeClass(), pMethod, pArgs);
        } else {
            r = static_cast<R>(pEnv->CallStaticObjectMethodA(NativeClass(), pMethod, pArgs));
        }
        pEnv->ExceptionCheck();
        return r;
    }
}

inline void V(const char* p, std::vector<Arg> a = {}) { Call<void>(p, std::move(a)); }
inline jlong J(const char* p, std::vector<Arg> a = {}) { return Call<jlong>(p, std::move(a)); }
inline jint I(const char* p, std::vector<Arg> a = {}) { return Call<jint>(p, std::move(a)); }
inline jfloat F(const char* p, std::vector<Arg> a = {}) { return Call<jfloat>(p, std::move(a)); }
inline jdouble D(const char* p, std::vector<Arg> a = {}) { return Call<jdouble>(p, std::move(a)); }
inline bool Z(const char* p, std::vector<Arg> a = {}) { return Call<jboolean>(p, std::move(a)) != JNI_FALSE; }
template <class T = jobject>
inline T O(const char* p, std::vector<Arg> a = {}) {
    return Call<T>(p, std::move(a));
}

// Java float[] / long[] helpers (local references; tests delete them).
inline jfloatArray FloatArray(std::vector<float> v) {
    jfloatArray a = Env()->NewFloatArray(static_cast<jsize>(v.size()));
    Env()->SetFloatArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return a;
}
inline std::vector<float> Floats(jfloatArray a) {
    std::vector<float> v(a ? static_cast<size_t>(Env()->GetArrayLength(a)) : 0);
    if (a) Env()->GetFloatArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return v;
}
inline jlongArray LongArray(std::vector<jlong> v) {
    jlongArray a = Env()->NewLongArray(static_cast<jsize>(v.size()));
    Env()->SetLongArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return a;
}
inline std::vector<jlong> Longs(jlongArray a) {
    std::vector<jlong> v(a ? static_cast<size_t>(Env()->GetArrayLength(a)) : 0);
    if (a) Env()->GetLongArrayRegion(a, 0, static_cast<jsize>(v.size()), v.data());
    return v;
}
inline std::string Utf8(jstring s) {
    if (!s) return "(null)";
    const char* p = Env()->GetStringUTFChars(s, nullptr);
    std::string r(p);
    Env()->ReleaseStringUTFChars(s, p);
    return r;
}

// The one fixture of a Java test: the JVM's standard output is captured
// from before Base's SetUp to after its TearDown, and a JNI warning printed
// by -Xcheck:jni ("WARNING" or "Warning") fails the test; the test's local
// references live in a local frame popped at its end; an exception left
// pending fails it. Base is the fixture the Java test runs on: a plain test
// (JavaTest), or one that starts an engine on a pbuffer
// (JavaTestOn<charttest::ChartEngineTest>); its constructors are this one's.
template <class Base>
class JavaTestOn : public Base {
protected:
    using Base::Base;

    void SetUp() override {
        Env();
        NativeClass();
        m_pCapture = std::make_unique<mvrtest::StdoutCapture>();
        Base::SetUp();
        ASSERT_EQ(Env()->PushLocalFrame(kLocalReferences), JNI_OK);
        m_bFramePushed = true;
    }
    void TearDown() override {
        const std::string strLeft = TakeException();
        if (m_bFramePushed) Env()->PopLocalFrame(nullptr);
        m_bFramePushed = false;
        Base::TearDown();
        const std::string strOut = m_pCapture ? m_pCapture->Stop() : std::string();
        m_pCapture.reset();
        if (!strOut.empty()) std::fputs(strOut.c_str(), stdout);
        EXPECT_EQ(strOut.find("WARNING"), std::string::npos) << strOut;
        EXPECT_EQ(strOut.find("Warning"), std::string::npos) << strOut;
        EXPECT_EQ(strLeft, "") << "an exception was left pending";
    }
    // The exception the last call raised ("" for none), cleared.
    static std::string Raised() { return TakeException(); }

private:
    static constexpr jint kLocalReferences = 256;
    std::unique_ptr<mvrtest::StdoutCapture> m_pCapture;
    bool m_bFramePushed = false;
};

// A Java test without an engine of its own.
class JavaTest : public JavaTestOn<::testing::Test> {};

}  // namespace bindtest
