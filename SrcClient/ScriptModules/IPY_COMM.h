#pragma once
// The script interface class of module _IPY_COMM: data files, trace lines, script timers,
// paths, the tick, text checks and widths, the frame-rate display and the profiler.
#include <string>

#ifndef SWIG
#include "XNetBuffer.h"

struct _object;
typedef _object PyObject;
#endif

class IPY_COMM {
public:
    IPY_COMM();
    virtual ~IPY_COMM();

    // The file's text up to its first zero byte; empty when it cannot be read whole.
    std::string LoadGameData(const char* path);
    void TraceLn(const char* text);
    void TraceError(const char* text);
    bool RegisterPyTimer(const char* name, int interval, const char* module, const char* function, int param = 0,
                         int count = -1, bool flag = false);
    bool RegisterClassTimer(const char* name, int interval, PyObject* instance, const char* method, int param = 0,
                            int count = -1, bool flag = false);
    bool DeleteTimer(const char* name);
    std::string GetCurPath();
    std::string GetWritablePath();
    int GetTick();
    int GetDirection(int x1, int y1, int x2, int y2);
    bool IsValidUtf8String(const char* text);
    int GetTextWidth(const char* fontName, const char* text);
    void ShowGameFps(bool on);
    void EnableProfileSystem(bool on);
    void BeginProfile(const char* name);
    void EndProfile(const char* name);

#ifndef SWIG
private:
    IPY_COMM(const IPY_COMM&) = delete;
    IPY_COMM& operator=(const IPY_COMM&) = delete;
    XNetBuffer<7>* m_buffer;
#endif
};
