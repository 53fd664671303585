/*
 * Network threads do the links' socket work and post accepted links, received blocks and closes to
 * the logic loop, where the application's sinks are called. Within this class
 * XThread::GetIOService() is that logic loop, while plain GetIOService() picks a network loop.
 * Create starts the network threads before the logic thread.
 */
#include "network/LogicThread.h"

#include <string>

#include "ITrace.h"
#include "network/SocketAcceptor.h"

LogicThread& LogicThread::GetInstance() {
    static LogicThread instance;
    return instance;
}

LogicThread::LogicThread() : XThread("logicthread"), m_checkTimer(XThread::GetIOService()) {}

LogicThread::~LogicThread() { Release(); }

bool LogicThread::Create(const LogicThreadCreateParam& param) {
    m_param = param;
    for (long i = 0; i < param.netThreads; ++i) {
        auto t = std::make_shared<XThread>("netthread" + std::to_string(i));
        // On a failed start the threads begun earlier stay in m_netThreads, where Release finds
        // and stops them.
        if (!t->StartThread()) return false;
        m_netThreads.push_back(t);
    }
    XThread::GetIOService().restart();  // after a Release
    m_releasing = false;
    return StartThread();
}

void LogicThread::Release() {
    // Network threads first, so nothing new reaches the logic loop; then the logic
    // thread. Calls still queued for the logic thread are dropped without running the
    // application's callbacks, and the links they hold go before their network loops.
    for (auto& t : m_netThreads) t->StopThread();
    StopThread();
    // The check timer belongs to the logic loop: cancelled only once that loop is gone.
    boost::system::error_code ec;
    m_checkTimer.cancel(ec);
    m_releasing = true;
    XThread::GetIOService().restart();
    // Runs the leftover handlers on the calling thread; with m_releasing set they skip the
    // application's callbacks, and destroying them drops the links they hold. The restart before
    // it is needed because a stopped io_service runs nothing. m_netThreads is cleared last since
    // each link's socket refers to a network thread's loop.
    XThread::GetIOService().poll();
    m_netThreads.clear();
}

ISocketAcceptor* LogicThread::CreateServerSocket(IServerSocketSink* sink, unsigned long flags) {
    auto* acceptor = new SocketAcceptor();
    if (!acceptor->Create(sink, flags)) {
        delete acceptor;
        return nullptr;
    }
    return acceptor;
}

boost::asio::io_service& LogicThread::GetIOService() {
    if (m_netThreads.empty()) return XThread::GetIOService();
    // The atomic counter gives concurrent callers different numbers: with 4 threads, calls 0 to 5
    // get loops 0, 1, 2, 3, 0, 1. The empty check above also keeps the modulo from dividing by
    // zero.
    const unsigned i = m_counter++;
    return m_netThreads[i % m_netThreads.size()]->GetIOService();
}

void LogicThread::PushLinkAccepted(const std::shared_ptr<NetConnection>& conn) {
    XThread::GetIOService().post([this, conn] { OnLinkVerified(conn); });
}

void LogicThread::PushPassiveClose(const std::shared_ptr<NetConnection>& conn) {
    XThread::GetIOService().post([this, conn] { OnPassiveClose(conn); });
}

void LogicThread::PushRecv(const std::shared_ptr<NetConnection>& conn, const NetConnection::BufferPtr& buffer) {
    XThread::GetIOService().post([this, conn, buffer] { OnRecv(conn, buffer); });
}

void LogicThread::OnLinkVerified(const std::shared_ptr<NetConnection>& conn) {
    if (m_releasing) return;
    if (IServerSocketSink* sink = conn->GetLinkInfo().sink)
        sink->OnNewLink(conn, static_cast<unsigned short>(conn->GetLinkInfo().port));
}

void LogicThread::OnPassiveClose(const std::shared_ptr<NetConnection>& conn) {
    if (m_releasing) return;
    if (IClientSink* sink = conn->GetSink()) {
        // Detached before the call, so a second close finds no sink and the report comes once.
        conn->SetClientSink(nullptr);
        sink->OnCloseConnect();
    }
}

void LogicThread::OnRecv(const std::shared_ptr<NetConnection>& conn, const NetConnection::BufferPtr& buffer) {
    if (m_releasing) return;
    // The sink is looked up when the handler runs, not when it was posted, so blocks still queued
    // after CloseConnect are dropped.
    if (IClientSink* sink = conn->GetSink()) sink->OnRecv(buffer->GetBuffer(), buffer->GetDataSize());
}

void LogicThread::PostEvent(IEventSink* sink) {
    XThread::GetIOService().post([this, sink] { OnEvent(sink); });
}

void LogicThread::OnEvent(IEventSink* sink) {
    if (sink && !m_releasing) sink->OnEvent();
}

void LogicThread::PostEvent(boost::function<void()> fn) {
    XThread::GetIOService().post([this, fn] {
        if (!m_releasing) __OnEvent2(fn);
    });
}

void LogicThread::SetTimerCheck(ITimeAxis* axis, long intervalMs) {
    // Posted so that the axis, the interval and the re-arming are handled on the logic thread
    // without a lock.
    XThread::GetIOService().post([this, axis, intervalMs] {
        m_timeAxis = axis;
        m_checkIntervalMs = intervalMs;
        boost::system::error_code ec;
        m_checkTimer.cancel(ec);
        if (m_timeAxis) ArmCheckTimer();
    });
}

void LogicThread::ArmCheckTimer() {
    m_checkTimer.expires_after(std::chrono::milliseconds(m_checkIntervalMs));
    // Cancelling can't recall a wait whose handler is already queued; that one arrives without an
    // error. Comparing the axis it was armed for with the current one ends the old chain after a
    // change of axis.
    ITimeAxis* axis = m_timeAxis;
    m_checkTimer.async_wait([this, axis](const boost::system::error_code& ec) {
        if (!ec && axis == m_timeAxis && !m_releasing) OnCheckTimer(ec);
    });
}

void LogicThread::OnCheckTimer(const boost::system::error_code&) {
    if (!m_timeAxis) return;
    m_timeAxis->OnCheck();
    // Armed again only after OnCheck returns, so its running time adds to the period: a 50 ms
    // interval with a 20 ms check starts about every 70 ms.
    ArmCheckTimer();
}
