/*
 * Prints log entries to stderr as "letter/tag: text" and, while capture is on, keeps copies in a
 * list. AndroidLogPrint only formats; it hands its text to AndroidLogWrite, which prints and
 * records. The flag and the list share one mutex, held during the print too, so entries from
 * several threads come out whole and in the same order in both places.
 */
#include "AndroidLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

struct LogState {
    std::mutex mutex;
    bool capture = false;
    std::vector<AndroidLogEntry> entries;
};

LogState& State() {
    static LogState s;
    return s;
}

char PriorityLetter(int prio) {
    switch (prio) {
        case ALOG_VERBOSE: return 'V';
        case ALOG_DEBUG: return 'D';
        case ALOG_INFO: return 'I';
        case ALOG_WARN: return 'W';
        case ALOG_ERROR: return 'E';
        case ALOG_FATAL: return 'F';
        default: return '?';
    }
}

}  // namespace

void AndroidLogWrite(int prio, const char* tag, const char* text) {
    if (!tag) tag = "";
    if (!text) text = "";
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string t(text);
    // Only the printed line gets a missing newline; the captured entry keeps the text as given.
    const bool hasNewline = !t.empty() && t.back() == '\n';
    std::fprintf(stderr, "%c/%s: %s%s", PriorityLetter(prio), tag, t.c_str(), hasNewline ? "" : "\n");
    if (s.capture) s.entries.push_back(AndroidLogEntry{prio, tag, t});
}

void AndroidLogPrint(int prio, const char* tag, const char* fmt, ...) {
    if (!fmt) fmt = "";
    va_list args;
    va_start(args, fmt);
    // Measuring uses up a va_list, so the first pass works on a copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        // One extra character for the terminator: n = 5 needs 6, then the text is cut back to 5.
        text.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&text[0], text.size(), fmt, args);
        text.resize(static_cast<size_t>(n));
    }
    va_end(args);
    AndroidLogWrite(prio, tag, text.c_str());
}

void AndroidLogSetCapture(bool on) {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.capture = on;
}

std::vector<AndroidLogEntry> AndroidLogCaptured() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.entries;
}

void AndroidLogClearCapture() {
    LogState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.clear();
}
