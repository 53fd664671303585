/*
 * Runs a boost.asio loop on its own thread until it is stopped. StartThread creates the work
 * object and then the thread, which goes through __Run into __thread_func and stays in run().
 * StopThread ends the loop and joins, or keeps the thread object for the destructor when called on
 * the worker.
 */
#include "XThread.h"

#include <exception>

#include "Engine/Ref.h"
#include "ITrace.h"

XThread::XThread(const std::string& name) : m_name(name) {}

XThread::~XThread() {
    StopThread();
    if (m_selfStopped) {
        if (m_selfStopped->get_id() == boost::this_thread::get_id())
            m_selfStopped->detach();
        else if (m_selfStopped->joinable())
            m_selfStopped->join();
        m_selfStopped.reset();
    }
}

bool XThread::StartThread() {
    // Without the work object run() would return as soon as the queue is empty, so it must exist
    // before the thread starts.
    m_work = std::make_shared<boost::asio::io_service::work>(m_ioService);
    {
        std::lock_guard<std::mutex> lock(m_startMutex);
        m_thread = std::make_shared<boost::thread>([this] { __Run(); });
    }
    if (g_pTrace) g_pTrace->TraceLn("start thread %s.", m_name);
    return true;
}

void XThread::__Run() {
    // The first handler may stop the thread: let StartThread store it first.
    { std::lock_guard<std::mutex> lock(m_startMutex); }
    // An exception leaving the thread's function would terminate the process.
    try {
        __thread_func();
    } catch (const std::exception& e) {
        if (g_pTrace) g_pTrace->TraceErrorLn("thread %s ended by exception: %s", m_name, e.what());
    } catch (...) {
        if (g_pTrace) g_pTrace->TraceErrorLn("thread %s ended by unknown exception", m_name);
    }
}

int XThread::__thread_func() {
    engine::AutoreleaseScope pool;
    // A throwing handler does not stop the io_service, so run() can simply be entered again; a
    // normal return ends the thread.
    for (;;) {
        try {
            return static_cast<int>(m_ioService.run());
        } catch (const std::exception& e) {
            if (g_pTrace) g_pTrace->TraceErrorLn("thread %s: handler threw: %s", m_name, e.what());
        } catch (...) {
            if (g_pTrace) g_pTrace->TraceErrorLn("thread %s: handler threw an unknown exception", m_name);
        }
    }
}

void XThread::StopThread() {
    if (!m_thread) return;
    if (g_pTrace) g_pTrace->TraceLn("stopping thread %s", m_name);
    m_work.reset();
    m_ioService.stop();
    if (m_thread->get_id() != boost::this_thread::get_id()) {
        if (m_thread->joinable()) m_thread->join();
    } else {
        // A thread cannot join itself, so the join is left to the destructor.
        m_selfStopped = m_thread;
    }
    if (g_pTrace) g_pTrace->TraceLn("thread %s exit ok.", m_name);
    // With m_thread empty, a repeated StopThread, such as the destructor's, returns at once.
    m_thread.reset();
}
