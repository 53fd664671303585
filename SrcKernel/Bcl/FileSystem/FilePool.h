#pragma once
// Streams are allocated from memory pool 5.
#if __has_include("memory/PoolObject.h")
#include "memory/PoolObject.h"
#else
template <int N>
class PoolObject {};
#endif
