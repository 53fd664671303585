/*
 * Keeps a table of handlers that answer for static Java methods, and a record of what was asked. A
 * caller checks FindStaticMethod, then uses CallStaticMethod, which runs the handler and gives a
 * JavaValue for the As functions to unpack. Table and record share one mutex, which is not held
 * while a handler runs.
 */
#include "Java/JavaStatic.h"

#include <map>
#include <mutex>
#include <tuple>

namespace java {
namespace {

// The signature is part of the key, so overloads of one method name are separate entries.
typedef std::tuple<std::string, std::string, std::string> MethodKey;

struct Registry {
    std::mutex mutex;
    std::map<MethodKey, JavaStaticMethod> methods;
    std::vector<JavaCallRecord> record;
};

Registry& GetRegistry() {
    // Built on first use, so registering from another file's static initialiser works; C++ makes
    // this initialisation thread-safe.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                          JavaStaticMethod handler) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.methods[MethodKey(classPath, method, signature)] = std::move(handler);
}

void UnregisterStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.methods.erase(MethodKey(classPath, method, signature));
}

void ClearStaticMethods() {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.methods.clear();
}

bool FindStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature) {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const bool found = r.methods.count(MethodKey(classPath, method, signature)) != 0;
    // Only a failure is recorded here. A method that is found gets its entry from
    // CallStaticMethod, so a lookup followed by a call appears once.
    if (!found) r.record.push_back(JavaCallRecord{classPath, method, signature, JavaArgs(), false});
    return found;
}

JavaValue CallStaticMethod(const std::string& classPath, const std::string& method, const std::string& signature,
                           const JavaArgs& args) {
    JavaStaticMethod handler;
    {
        Registry& r = GetRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.methods.find(MethodKey(classPath, method, signature));
        // Recorded before the handler runs, so calls that the handler makes in turn come after its
        // own entry.
        r.record.push_back(JavaCallRecord{classPath, method, signature, args, it != r.methods.end()});
        if (it == r.methods.end()) return JavaValue();
        // A copy, so it stays usable if the method is replaced or unregistered once the lock is
        // gone.
        handler = it->second;
    }
    // Called without the lock, so a handler may register or call in turn.
    return handler ? handler(args) : JavaValue();
}

std::vector<JavaCallRecord> GetCallRecord() {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.record;
}

void ClearCallRecord() {
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.record.clear();
}

std::string AsString(const JavaValue& v) {
    const std::string* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

int64_t AsLong(const JavaValue& v) {
    if (const int64_t* p = std::get_if<int64_t>(&v)) return *p;
    if (const int32_t* p = std::get_if<int32_t>(&v)) return *p;
    return 0;
}

// Does not narrow, while AsLong does widen: an int64_t 7 gives 0 here, but an int32_t 7 gives 7
// from AsLong.
int32_t AsInt(const JavaValue& v) {
    const int32_t* p = std::get_if<int32_t>(&v);
    return p ? *p : 0;
}

bool AsBool(const JavaValue& v) {
    const bool* p = std::get_if<bool>(&v);
    return p ? *p : false;
}

}  // namespace java
