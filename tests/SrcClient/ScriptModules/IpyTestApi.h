#pragma once
// A script interface class built with the modules' conventions, for conversion tests.
#include <stdexcept>
#include <string>

#include "ITrace.h"
#include "IpyBytes.h"
#include "IpyStructs.h"
#include "ScriptMark.h"

class IPY_TEST {
public:
    int Add(int a, int b) { return a + b; }
    float Half(float f) { return f / 2; }
    bool Not(bool b) { return !b; }
    std::string Echo(const char* text) { return text ? text : "<null>"; }
    const char* Null() { return nullptr; }
    int Area(const IpyRect& r) { return (r.right - r.left) * (r.bottom - r.top); }
    void Fill(IpyPos& p) { p.PosX = 7; }
    IpyPos Pos() {
        IpyPos p;
        p.MapId = 3;
        return p;
    }
    // A reference into this object, not the script's to delete.
    IpyPos& Held() { return held; }
    int Throw() { throw std::runtime_error("native"); }
    // The mark back when it names a live "Test" object, else 0 and a trace line.
    intptr_t Check(intptr_t mark) {
        if (mark == 0) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Function Check: param mark = 0!");
            return 0;
        }
        if (LookupMark(mark, "Test") == nullptr) {
            if (g_pTrace) g_pTrace->TraceErrorLn("Function Check: mark %d is not a live object", static_cast<long long>(mark));
            return 0;
        }
        return mark;
    }
    // The bytes sent, or -1 when the length is outside the packet.
    int Send(IpyBytes packet, int length) {
        const char* data = packet.Take(length);
        if (data == nullptr) return -1;
        sent.assign(data, static_cast<size_t>(length));
        return length;
    }
    int PlaySound(const char* name, int volume, int pan, int loop = 0, float pitch = 1.0f) {
        return static_cast<int>(std::string(name ? name : "").size()) + volume + pan + loop + static_cast<int>(pitch);
    }

    static std::string sent;
    IpyPos held;
};

// A record that counts its live instances.
struct IpyCounted {
    IpyCounted() { ++live; }
    ~IpyCounted() { --live; }
    static int live;
};
