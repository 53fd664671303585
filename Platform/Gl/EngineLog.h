#pragma once
// The engine stand-in's errors: written to the device log with the tag "engine", the
// last one kept so callers and tests can read why something failed.
#include <string>

namespace engine {

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text of the last error logged on this thread (empty when none).
const std::string& LastError();

}  // namespace engine
