#include "TraceMgr.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "Android/AndroidLog.h"
#include "FileSystem/XFS.h"
#include "StringUtil.h"
#include "XDate.h"

namespace {

const char* const kLogTag = "tessel";

}  // namespace

TraceMgr::TraceMgr() {}

TraceMgr::~TraceMgr() {
    __Stop();
    if (m_file) std::fclose(m_file);
}

bool TraceMgr::Create(const char* path) {
    if (path && *path) {
        m_path = path;
        const std::string dir = StringUtil::ExtractDirName(m_path);
        if (!dir.empty()) XFS::CreateDirectoryX(dir, false);
        m_file = XFS::OpenFileX(m_path, "wt", false);
        if (!m_file) return false;
    }
    m_thread = std::thread([this] { Process(); });
    return true;
}

void TraceMgr::Release() { delete this; }

void TraceMgr::__Stop() {
    if (!m_thread.joinable()) return;
    {
        // Under the mutex, so the worker cannot miss the wake-up between check and wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cond.notify_all();
    m_thread.join();
}

bool TraceMgr::PutToTraceQueue(enTraceLevel level, const XStringData& text) {
    if (level < m_showLevel) return false;
    const tm now = XDate::GetInstance().GetTrueDate();
    char prefix[512];
    const size_t n = std::strftime(prefix, sizeof(prefix),
                                   level <= TL_NORMAL ? "[%Y-%m-%d %H:%M:%S]: " : "[%Y-%m-%d %H:%M:%S]<error>: ", &now);
    STraceInfo info;
    info.text.assign(prefix, n);
    info.text += text.data();
    info.text += '\n';
    info.color = level <= TL_NORMAL ? 0xff0000 : 255;
    m_queue.Push(info);
    {
        // The worker holds the mutex from its look at the queue until it waits, so taking
        // it here means the line was either seen or the worker is waiting for this wake-up.
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_cond.notify_one();
    return true;
}

void TraceMgr::Process() {
    // Nothing may end the worker early: a failure in one round only starts the next.
    for (;;) {
        try {
            __ProcessLoop();
            return;
        } catch (...) {
        }
    }
}

void TraceMgr::__ProcessLoop() {
    while (!m_stop) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                m_queue.Switch();
                if (m_queue.GetOutListCount() > 0) break;
                if (m_beforeIdleWait) m_beforeIdleWait();
                m_cond.wait_for(lock, m_idleWait);
            }
        }
        __WriteOutList();
    }
    // Stopping: write what is still queued, so the last lines are not lost.
    for (;;) {
        m_queue.Switch();
        if (m_queue.GetOutListCount() == 0) break;
        __WriteOutList();
    }
}

void TraceMgr::__WriteOutList() {
    TSwitchList<STraceInfo>::ListType& out = m_queue.OutList();
    for (const STraceInfo& info : out) {
        // Nothing a sink throws may end the worker or lose the line's other outputs.
        try {
            if (ITraceSink* sink = m_sink.load()) sink->OnTraceLine(info);
        } catch (...) {
        }
        try {
            if (m_file) {
                std::fputs(info.text.c_str(), m_file);
                std::fflush(m_file);
            }
            AndroidLogWrite(ALOG_DEBUG, kLogTag, info.text.c_str());
        } catch (...) {
        }
    }
    out.clear();
}
