#pragma once
// The device log as the host sees it: each entry goes to stderr and, while capture is
// on, to an in-process list that tests read and clear.
#include <string>
#include <vector>

enum AndroidLogPriority {
    ALOG_VERBOSE = 2,
    ALOG_DEBUG = 3,
    ALOG_INFO = 4,
    ALOG_WARN = 5,
    ALOG_ERROR = 6,
    ALOG_FATAL = 7,
};

struct AndroidLogEntry {
    int prio = 0;
    std::string tag;
    std::string text;
};

// Writes the text as it is (a '%' stays literal).
void AndroidLogWrite(int prio, const char* tag, const char* text);
// printf-style form.
void AndroidLogPrint(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Capture is off until switched on, so a long run keeps nothing in memory.
void AndroidLogSetCapture(bool on);
std::vector<AndroidLogEntry> AndroidLogCaptured();
void AndroidLogClearCapture();
