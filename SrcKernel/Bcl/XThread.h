#pragma once
// A named worker thread running its own event loop; work posted to the loop runs on the
// thread, one item at a time, in posting order.
#include <memory>
#include <mutex>
#include <string>

#include <boost/asio/io_service.hpp>
#include <boost/noncopyable.hpp>
#include <boost/thread/thread.hpp>

class XThread : boost::noncopyable {
public:
    explicit XThread(const std::string& name);
    virtual ~XThread();

    std::string GetName() const { return m_name; }
    boost::asio::io_service& GetIOService() { return m_ioService; }

    // Starts the thread running the loop; called once per object.
    bool StartThread();
    // Stops the loop (queued work is dropped) and, unless called on the worker itself,
    // waits for the thread to end.
    void StopThread();

protected:
    // Runs the loop with the engine's per-thread pool open; a handler that throws is
    // traced and the loop goes on.
    virtual int __thread_func();

private:
    void __Run();

    boost::asio::io_service m_ioService;
    std::shared_ptr<boost::thread> m_thread;
    std::shared_ptr<boost::asio::io_service::work> m_work;
    std::string m_name;
    std::mutex m_startMutex;  // held while the thread object is stored
    // A thread stopped from inside itself: joined when the object is destroyed.
    std::shared_ptr<boost::thread> m_selfStopped;
};
