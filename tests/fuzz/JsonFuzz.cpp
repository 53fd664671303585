// Any text as JSON: a parse answers an object or nothing, and walking what it answers,
// with every typed getter, stays inside it.
#include <cstdint>
#include <string>

#include "json/XJsonObject.h"

namespace {

const char* const kKeys[] = {"", "a", "version", "url", "size", "time", "list", "0"};

void Walk(const XJsonObjectPtr& object, int depth) {
    if (!object || depth > 32) return;
    for (const char* key : kKeys) {
        object->GetStringValue(key, "d");
        object->GetInt32Value(key, 7);
        object->GetTimeValue(key, 7);
        object->GetInt64Value(key, 7);
        object->GetBoolValue(key, true);
        Walk(object->GetObjectValue(key), depth + 1);
    }
    XJsonObjectIterator it(object);
    for (int n = 0; it.HasNext() && n < 256; ++n) Walk(it.Next(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Walk(XParseJsonString(std::string(reinterpret_cast<const char*>(data), size)), 0);
    return 0;
}
