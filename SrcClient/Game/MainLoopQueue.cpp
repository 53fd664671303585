/*
 * Collects functions from several threads under a mutex and runs or drops them as a batch.
 */
#include "MainLoopQueue.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>>* queue = new std::vector<std::function<void()>>;  // used up to exit
    return *queue;
}

}  // namespace

void PostToMainLoop(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Queue().push_back(std::move(work));
}

void RunMainLoopQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        work.swap(Queue());
    }
    // Run outside the lock, so a function may post more work, which waits for the next run.
    for (std::function<void()>& w : work) w();
}

void ClearMainLoopQueue() {
    // Declared before the lock, so the dropped functions are destroyed after its release.
    std::vector<std::function<void()>> dropped;
    std::lock_guard<std::mutex> lock(g_mutex);
    dropped.swap(Queue());
}
