/*
 * Performs a static Java call in fixed steps: the constructor looks the method up, Prepare turns
 * the arguments into jvalues, JNI makes the call, and Finish clears an exception and frees the
 * strings. If the lookup failed, the call functions return their empty result without touching
 * m_info. A JNIEnv belongs to one thread, so an object must be used and destroyed on the thread
 * that made it.
 */
#include "Java/JniCall.h"

#include "Android/AndroidLog.h"

namespace java {

StaticCall::StaticCall(const char* className, const char* method, const char* signature)
    : m_method(method ? method : "") {
    m_found = JniHelper::getStaticMethodInfo(m_info, className, method, signature);
}

StaticCall::~StaticCall() {
    if (m_found) m_info.env->DeleteLocalRef(m_info.classID);
}

std::vector<jvalue> StaticCall::Prepare(std::initializer_list<JniArg> args) {
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (const JniArg& a : args) {
        jvalue v = a.value;
        // Only texts need work, as the other kinds already carry their value. The new string is
        // kept in m_made so that Finish can delete it after the call.
        if (a.kind == 'T') {
            jstring s = JniHelper::newStringUTF(m_info.env, a.text);
            if (s) m_made.push_back(s);
            v.l = s;
        }
        values.push_back(v);
    }
    return values;
}

bool StaticCall::Finish() {
    JNIEnv* env = m_info.env;
    const bool threw = env->ExceptionCheck();
    if (threw) {
        // Cleared before the log call and the clean-up, because most JNI functions must not be
        // called while an exception is pending.
        env->ExceptionClear();
        AndroidLogPrint(ALOG_DEBUG, "JniHelper", "function %s threw an exception", m_method.c_str());
    }
    for (jobject o : m_made) env->DeleteLocalRef(o);
    m_made.clear();
    return threw;
}

void StaticCall::callVoid(std::initializer_list<JniArg> args) {
    if (!m_found) return;
    const std::vector<jvalue> v = Prepare(args);
    m_info.env->CallStaticVoidMethodA(m_info.classID, m_info.methodID, v.data());
    Finish();
}

bool StaticCall::callBool(std::initializer_list<JniArg> args) {
    if (!m_found) return false;
    const std::vector<jvalue> v = Prepare(args);
    const jboolean r = m_info.env->CallStaticBooleanMethodA(m_info.classID, m_info.methodID, v.data());
    // Finish stands left of && so that it runs even when Java answered false.
    return !Finish() && r != JNI_FALSE;
}

int StaticCall::callInt(std::initializer_list<JniArg> args) {
    if (!m_found) return 0;
    const std::vector<jvalue> v = Prepare(args);
    const jint r = m_info.env->CallStaticIntMethodA(m_info.classID, m_info.methodID, v.data());
    // After a throw r holds no meaningful value, so 0 takes its place.
    return Finish() ? 0 : r;
}

long long StaticCall::callLong(std::initializer_list<JniArg> args) {
    if (!m_found) return 0;
    const std::vector<jvalue> v = Prepare(args);
    const jlong r = m_info.env->CallStaticLongMethodA(m_info.classID, m_info.methodID, v.data());
    return Finish() ? 0 : r;
}

std::string StaticCall::callString(std::initializer_list<JniArg> args) {
    std::string out;
    callText(out, args);
    return out;
}

bool StaticCall::callText(std::string& out, std::initializer_list<JniArg> args) {
    out.clear();
    if (!m_found) return false;
    const std::vector<jvalue> v = Prepare(args);
    jobject r = m_info.env->CallStaticObjectMethodA(m_info.classID, m_info.methodID, v.data());
    // Must come before the text is read, since that takes JNI calls which a pending exception
    // would forbid. The result r is not in m_made, so it outlives Finish and is deleted below,
    // after the copy.
    const bool threw = Finish();
    const bool answered = !threw && r != nullptr;
    if (answered) out = JniHelper::jstring2string(m_info.env, static_cast<jstring>(r));
    if (r) m_info.env->DeleteLocalRef(r);
    return answered;
}

}  // namespace java
