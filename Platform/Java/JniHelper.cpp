/*
 * Gives native code its way into Java. setJavaVM stores the machine for the whole process, getEnv
 * fetches the calling thread's environment and goes through attachCurrentThread when the VM does
 * not know the thread, and getStaticMethodInfo builds on that environment. A thread attached here
 * carries a pthread key whose destructor detaches it. Both string conversions go through code
 * points, which keeps standard UTF-8 on the native side apart from the UTF-16 and modified UTF-8
 * that JNI uses.
 */
#include "Java/JniHelper.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace java {
namespace {

std::atomic<JavaVM*> g_vm{nullptr};
// Holds the VM only in threads that attachCurrentThread has served. A key's destructor runs only
// for a non-null value, so other threads are not detached.
pthread_key_t g_detachKey;
pthread_once_t g_detachOnce = PTHREAD_ONCE_INIT;

// Runs when an attached thread ends.
void DetachAtExit(void* vm) {
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void MakeDetachKey() { pthread_key_create(&g_detachKey, &DetachAtExit); }

// One code point (below 0x110000) as UTF-8; surrogate values too, as three bytes.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at p (not at the terminating 0); answers its length and
// U+FFFD for a byte that starts no valid sequence (overlong forms and surrogates included).
size_t DecodeUtf8(const unsigned char* p, uint32_t* c) {
    const unsigned char b = p[0];
    size_t len = 0;
    // min is the smallest code point that needs this length; a smaller result means an overlong
    // form.
    uint32_t v = 0, min = 0;
    if (b < 0x80) {
        *c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, v = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, v = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, v = b & 0x07, min = 0x10000;
    } else {
        *c = 0xFFFD;
        return 1;
    }
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) {  // also stops at the terminating 0
            *c = 0xFFFD;
            // Only the first byte is consumed, so E2 82 41 gives U+FFFD twice and then 'A'.
            return 1;
        }
        v = (v << 6) | (p[k] & 0x3F);
    }
    // F4 90 80 80 decodes to 0x110000 and is refused; C0 80 decodes to 0, below the two-byte
    // minimum 0x80.
    if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
        *c = 0xFFFD;
        return 1;
    }
    *c = v;
    return len;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { g_vm = vm; }

JavaVM* JniHelper::getJavaVM() { return g_vm; }

JNIEnv* JniHelper::attachCurrentThread() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0) return nullptr;
    // The key must exist before it is set; pthread_once creates it a single time however many
    // threads arrive together.
    pthread_once(&g_detachOnce, &MakeDetachKey);
    pthread_setspecific(g_detachKey, vm);
    return env;
}

JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = g_vm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (r == JNI_OK) return env;
    if (r == JNI_EDETACHED) return attachCurrentThread();
    return nullptr;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    info = JniMethodInfo();
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(className);
    if (!cls) {
        // The failed lookup leaves a Java exception pending, and most JNI calls are not allowed
        // until it is cleared.
        env->ExceptionClear();
        return false;
    }
    jmethodID id = env->GetStaticMethodID(cls, methodName, signature);
    if (!id) {
        env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

std::string JniHelper::jstring2string(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    const jsize n = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        env->ExceptionClear();
        return std::string();
    }
    std::string out;
    out.reserve(size_t(n));
    for (jsize k = 0; k < n; ++k) {
        uint32_t c = units[k];
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < n && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of k skips
            // the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[k + 1] - 0xDC00);
            ++k;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone surrogate
        }
        AppendUtf8(out, c);
    }
    env->ReleaseStringChars(text, units);
    return out;
}

jstring JniHelper::newStringUTF(JNIEnv* env, const char* text) {
    if (!env || !text) return nullptr;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::string modified;
    while (*p) {
        uint32_t c = 0;
        const size_t len = DecodeUtf8(p, &c);
        p += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            // U+1F600 becomes D83D and DE00, each written as three bytes: ED A0 BD, ED B8 80.
            AppendUtf8(modified, 0xD800 + (c >> 10));
            AppendUtf8(modified, 0xDC00 + (c & 0x3FF));
        } else {
            AppendUtf8(modified, c);
        }
    }
    // The result is a local reference, which a native thread that does not return to Java has to
    // delete itself.
    jstring s = env->NewStringUTF(modified.c_str());
    if (!s) env->ExceptionClear();
    return s;
}

}  // namespace java
