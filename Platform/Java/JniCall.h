#pragma once
// One call of a static Java method through the JNI helper: the lookup at construction,
// then one call with the arguments in the order of the Java signature. Texts become Java
// strings for the call only; every local reference (those strings, a returned string,
// the class) is deleted before the call or the object ends. A Java exception thrown by
// the method is cleared, written to the log and the call answers the empty result.
#include <initializer_list>
#include <string>
#include <vector>

#include "Java/JniHelper.h"

namespace java {

struct JniArg {
    char kind;  // 'T' text, 'I' int, 'Z' bool, 'D' double
    jvalue value;
    const char* text;
};
inline JniArg Text(const char* s) { return JniArg{'T', jvalue(), s}; }
inline JniArg Int(int v) {
    JniArg a{'I', jvalue(), nullptr};
    a.value.i = v;
    return a;
}
inline JniArg Bool(bool v) {
    JniArg a{'Z', jvalue(), nullptr};
    a.value.z = v ? JNI_TRUE : JNI_FALSE;
    return a;
}
inline JniArg Double(double v) {
    JniArg a{'D', jvalue(), nullptr};
    a.value.d = v;
    return a;
}

class StaticCall {
public:
    StaticCall(const char* className, const char* method, const char* signature);
    ~StaticCall();
    StaticCall(const StaticCall&) = delete;
    StaticCall& operator=(const StaticCall&) = delete;

    // False when the VM, the class or the method is missing: the calls below do nothing.
    bool found() const { return m_found; }

    void callVoid(std::initializer_list<JniArg> args = {});
    bool callBool(std::initializer_list<JniArg> args = {});
    int callInt(std::initializer_list<JniArg> args = {});
    long long callLong(std::initializer_list<JniArg> args = {});
    std::string callString(std::initializer_list<JniArg> args = {});
    // The text Java answered; false (out emptied) when nothing answered: no method, an
    // exception or null.
    bool callText(std::string& out, std::initializer_list<JniArg> args = {});

private:
    std::vector<jvalue> Prepare(std::initializer_list<JniArg> args);
    // Deletes the strings of the call; true when the method threw (the exception cleared).
    bool Finish();

    JniMethodInfo m_info;
    bool m_found = false;
    std::string m_method;
    std::vector<jobject> m_made;
};

}  // namespace java
