#pragma once
// Marks: native addresses handed to scripts as full-width ints. A mark is only
// turned back into a pointer when its object is registered as live with that kind.
#include <cstdint>

intptr_t MakeMark(const void* obj);  // 0 for null
// Registers the exact pointer handed to scripts, under one kind ("XWindow", ...).
// One object may be registered under several kinds.
void RegisterMark(const void* obj, const char* kind);
// Forgets the object under every kind.
void UnregisterMark(const void* obj);
// Null for 0, an unknown or stale mark, or a live object of another kind.
void* LookupMark(intptr_t mark, const char* kind);

template <class T>
T* LookupMarkAs(intptr_t mark, const char* kind) {
    return static_cast<T*>(LookupMark(mark, kind));
}
