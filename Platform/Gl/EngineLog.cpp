/*
 * Formats an error printf-style, keeps it as the calling thread's last error and writes it to the
 * device log; messages are cut to 511 bytes.
 */
#include "Gl/EngineLog.h"

#include <cstdarg>
#include <cstdio>

#include "Android/AndroidLog.h"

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
    AndroidLogWrite(ALOG_ERROR, "engine", buf);
}

const std::string& LastError() { return t_lastError; }

}  // namespace engine
