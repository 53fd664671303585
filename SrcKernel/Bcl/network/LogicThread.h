#pragma once
// The server-side framework's logic thread: owns the network threads, spreads new links
// over them and runs every application callback.
#include <atomic>
#include <memory>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/function.hpp>

#include "network/NetConnection.h"
#include "ITimeAxis.h"
#include "XThread.h"

class ISocketAcceptor;

class IEventSink {
public:
    virtual void OnEvent() = 0;

protected:
    ~IEventSink() {}
};

struct LogicThreadCreateParam {
    long netThreads = 4;
};

class LogicThread : public XThread {
public:
    static LogicThread& GetInstance();

    virtual ~LogicThread();
    // Stops the network threads, then the logic thread. Links the application still
    // holds must be let go before.
    virtual void Release();
    // Null for a null sink.
    virtual ISocketAcceptor* CreateServerSocket(IServerSocketSink* sink, unsigned long flags);
    virtual void OnEvent(IEventSink* sink);

    // Starts the network threads "netthread0".. in order, then the logic thread.
    bool Create(const LogicThreadCreateParam& param);
    // The loop of the next network thread in turn.
    boost::asio::io_service& GetIOService();

    void PushLinkAccepted(const std::shared_ptr<NetConnection>& conn);
    void PushPassiveClose(const std::shared_ptr<NetConnection>& conn);
    void PushRecv(const std::shared_ptr<NetConnection>& conn, const NetConnection::BufferPtr& buffer);
    void PostEvent(IEventSink* sink);
    void PostEvent(boost::function<void()> fn);
    // Runs the axis's OnCheck on the logic thread every interval (null stops it).
    void SetTimerCheck(ITimeAxis* axis, long intervalMs);

private:
    LogicThread();
    void OnLinkVerified(const std::shared_ptr<NetConnection>& conn);
    void OnPassiveClose(const std::shared_ptr<NetConnection>& conn);
    void OnRecv(const std::shared_ptr<NetConnection>& conn, const NetConnection::BufferPtr& buffer);
    void __OnEvent2(const boost::function<void()>& fn) { fn(); }
    void ArmCheckTimer();
    void OnCheckTimer(const boost::system::error_code& ec);

    LogicThreadCreateParam m_param;
    std::vector<std::shared_ptr<XThread>> m_netThreads;
    std::atomic<unsigned> m_counter{0};
    ITimeAxis* m_timeAxis = nullptr;
    boost::asio::steady_timer m_checkTimer;
    long m_checkIntervalMs = 50;
    std::atomic<bool> m_releasing{false};
};
