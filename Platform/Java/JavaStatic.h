#pragma once
// The app's Java side as the host sees it: static Java methods, found by (class path,
// method name, JNI signature), answered by handlers that the host or a test registers.
// Every lookup and call is recorded so tests can read what the library asked for.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace java {

// One Java argument or result: void, Z, I, J, D or a string.
typedef std::variant<std::monostate, bool, int32_t, int64_t, double, std::string> JavaValue;
typedef std::vector<JavaValue> JavaArgs;
typedef std::function<JavaValue(const JavaArgs&)> JavaStaticMethod;

struct JavaCallRecord {
    std::string classPath;
    std::string method;
    std::string signature;
    JavaArgs args;
    bool found = false;  // false: the lookup failed and nothing was called
};

// Registers (or replaces) the answer of one static method.
void RegisterStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                          JavaStaticMethod handler);
void UnregisterStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature);
// Forgets every registered method (the call record stays).
void ClearStaticMethods();

// The JNI helper's static-method lookup: false when the class or the method is missing,
// as on a device. A failed lookup is recorded.
bool FindStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature);
// Calls a method that FindStaticMethod found; a method missing by now answers void.
JavaValue CallStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                           const JavaArgs& args);

std::vector<JavaCallRecord> GetCallRecord();
void ClearCallRecord();

// Result conversions; a value of another kind gives the empty result.
std::string AsString(const JavaValue& v);
int64_t AsLong(const JavaValue& v);
int32_t AsInt(const JavaValue& v);
bool AsBool(const JavaValue& v);

}  // namespace java
