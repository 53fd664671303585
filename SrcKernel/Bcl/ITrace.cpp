/*
 * Defines the published trace pointer and the mutex that serialises formatting, built on first
 * use.
 */
#include "ITrace.h"

ITrace* g_pTrace = nullptr;

std::mutex& ITrace::FormatMutex() {
    static std::mutex m;
    return m;
}
