#pragma once
// Reader of XML property lists (dict, key, string, integer, real, true, false, array, data).
// It keeps no shared state, so the loader thread may use it while the main thread runs;
// the answer holds its own reference and needs no autorelease scope.
#include <cstddef>
#include <string>

#include "Engine/Dictionary.h"
#include "EngineObjectPtr.h"

namespace engine {

// Bounds on hostile input; anything beyond them is refused.
struct PlistLimits {
    size_t maxDepth = 64;          // nested dictionaries and arrays
    size_t maxValues = 1000000;    // values of every kind in one document
    size_t maxBytes = 64u << 20;   // size of the document
};

// The top dictionary of a property list, or an empty holder when the text is not a
// well-formed property list within the limits or its top value is not a dictionary;
// then *error (when given) tells why, with the line.
EngineObjectPtr<Dictionary> ReadPlistFromBytes(const char* data, size_t size, std::string* error = nullptr,
                                               const PlistLimits& limits = PlistLimits());
EngineObjectPtr<Dictionary> ReadPlistFromFile(const std::string& path, std::string* error = nullptr,
                                              const PlistLimits& limits = PlistLimits());

}  // namespace engine
