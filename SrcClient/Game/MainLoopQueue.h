#pragma once
// Work handed to the main loop from other threads (the Java side's threads): run in
// order by the next frame's RunMainLoopQueue.
#include <functional>

void PostToMainLoop(std::function<void()> work);
// Runs what was posted until now; on the main thread.
void RunMainLoopQueue();
// Drops what was posted and not yet run (at the client's release).
void ClearMainLoopQueue();
