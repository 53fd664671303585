#pragma once
// Marks: the handles scripts hold for native objects, as full-width ints. A registered
// object gets a mark of its own that is never handed out again: once the object is
// unregistered its mark resolves to nothing, even when a new object of the same kind
// lands at the same address (that one gets a new mark).
#include <cstdint>

// The mark of the object's live registration; 0 for null. An object that is not
// registered answers its address, which never resolves.
intptr_t MakeMark(const void* obj);
// Registers the exact pointer handed to scripts, under one kind ("XWindow", ...).
// One object may be registered under several kinds; they share one mark.
void RegisterMark(const void* obj, const char* kind);
// Forgets the object under every kind; its mark is stale from now on.
void UnregisterMark(const void* obj);
// Null for 0, an unknown or stale mark, or a live object of another kind.
void* LookupMark(intptr_t mark, const char* kind);

template <class T>
T* LookupMarkAs(intptr_t mark, const char* kind) {
    return static_cast<T*>(LookupMark(mark, kind));
}
