// Feeds arbitrary bytes to the property-list reader and walks whatever it answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Engine/GeometryFromString.h"
#include "Engine/PlistReader.h"

namespace {

void Walk(const engine::PlistValue& v) {
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asBool();
    const std::string text = v.asString();
    (void)engine::RectFromString(text);
    (void)engine::PointFromString(text);
    if (engine::Dictionary* d = v.asDictionary()) {
        for (const engine::Dictionary::Entry& e : d->entries()) {
            if (d->find(e.first) == nullptr) __builtin_trap();  // every entry is found by its key
            Walk(e.second);
        }
    } else if (engine::Array* a = v.asArray()) {
        for (const engine::PlistValue& item : a->items()) Walk(item);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    EngineObjectPtr<engine::Dictionary> d =
        engine::ReadPlistFromBytes(reinterpret_cast<const char*>(data), size, &error);
    if (!d == error.empty()) __builtin_trap();  // an answer or a reason, never both or neither
    if (!!d) Walk(engine::PlistValue::of(d.Get()));
    return 0;
}
