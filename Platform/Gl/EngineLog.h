#pragma once
// The engine stand-in's own log: error lines go to stderr, and the last one is kept
// so callers and tests can read why something failed.
#include <string>

namespace engine {

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text of the last error logged on this thread (empty when none).
const std::string& LastError();

}  // namespace engine
