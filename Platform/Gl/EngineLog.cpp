#include "Gl/EngineLog.h"

#include <cstdarg>
#include <cstdio>

namespace engine {

namespace {
thread_local std::string t_lastError;
}

void LogError(const char* format, ...) {
    char buf[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    t_lastError = buf;
    fprintf(stderr, "engine: %s\n", buf);
}

const std::string& LastError() { return t_lastError; }

}  // namespace engine
