/*
 * Runs an event loop on a worker thread, and work reaches it by posting to GetIOService.
 * StartThread must come before StopThread has any effect. A derived class whose handlers use its
 * own members has to stop the thread in its own destructor, as those members are gone when this
 * one runs.
 */
#pragma once
#if __has_include("XThread.h")
#include "XThread.h"
#else
#include <memory>
#include <string>

#include <boost/asio/io_service.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/thread.hpp>

#include "Engine/Ref.h"
#include "ITrace.h"

// Minimal named worker thread running its own event loop.
class XThread : boost::noncopyable {
public:
    explicit XThread(const std::string& name) : m_name(name) {}
    ~XThread() { StopThread(); }

    std::string GetName() const { return m_name; }
    boost::asio::io_service& GetIOService() { return m_io; }

    bool StartThread() {
        // Without this work object, run() would return as soon as the queue was empty and the
        // thread would end.
        m_work = std::make_shared<boost::asio::io_service::work>(m_io);
        m_thread = std::make_shared<boost::thread>([this] { __thread_func(); });
        if (g_pTrace) g_pTrace->TraceLn("start thread %s.", m_name);
        return true;
    }
    void StopThread() {
        if (!m_thread) return;
        if (g_pTrace) g_pTrace->TraceLn("stopping thread %s", m_name);
        m_work.reset();
        m_io.stop();
        // A thread cannot join itself, so a stop called from one of its own handlers detaches
        // instead.
        if (m_thread->get_id() != boost::this_thread::get_id())
            m_thread->join();
        else
            m_thread->detach();
        if (g_pTrace) g_pTrace->TraceLn("thread %s exit ok.", m_name);
        m_thread.reset();
    }

protected:
    virtual int __thread_func() {
        engine::AutoreleaseScope pool;
        // A handler's exception leaves run(); it is swallowed and the loop goes on with the next
        // handler, so one failure does not end the thread.
        for (;;) {
            try {
                return static_cast<int>(m_io.run());
            } catch (...) {
            }
        }
    }

private:
    boost::asio::io_service m_io;
    std::shared_ptr<boost::asio::io_service::work> m_work;
    std::shared_ptr<boost::thread> m_thread;
    std::string m_name;
};
#endif
