#pragma once
// Pool allocation front. Defined with the heap manager (Bcl/memory); every pool is served
// by the plain heap. Code that uses these links brisk_bcl.

void* XMalloc(long size, long pool);
void XFree(void* p, long pool);
