#pragma once
// Helpers of the network tests: a recording trace, python3 peers on loopback, polling.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SrcKernel/Bcl/runtime/RuntimeTestSupport.h"
#include "network/HttpClient.h"
#include "network/NetProtocolConfig.h"

namespace nettest {

// The recording trace of the runtime tests, with a search over its lines.
using ::RecordingTrace;

inline bool TraceHas(RecordingTrace& trace, const std::string& part, int level = -1) {
    for (auto& l : trace.Lines())
        if (l.second.find(part) != std::string::npos && (level < 0 || l.first == level)) return true;
    return false;
}

inline std::string SourceDir() {
    const char* s = std::getenv("BRISK_SOURCE_DIR");
    return s ? s : ".";
}

inline std::string TestTmp() {
    const char* t = std::getenv("BRISK_TEST_TMP");
    std::string dir = t ? t : "/tmp/brisk-net-test";
    std::string cmd = "mkdir -p '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) return "/tmp";
    return dir;
}

inline std::string PeerScript(const std::string& name) {
    return SourceDir() + "/tests/SrcKernel/Bcl/network/peers/" + name;
}

// Writes the protocol settings for the python peers (they read them from this file).
inline std::string WriteConfigJson(const NetProtocolConfig& c, const std::string& path) {
    std::ostringstream o;
    auto hex = [](const std::string& s) {
        static const char* d = "0123456789abcdef";
        std::string h;
        for (unsigned char ch : s) {
            h += d[ch >> 4];
            h += d[ch & 15];
        }
        return h;
    };
    o << "{\"sendKeyTable\":[";
    for (size_t i = 0; i < c.sendKeyTable.size(); ++i) o << (i ? "," : "") << c.sendKeyTable[i];
    o << "],\"sendKeyXor\":" << c.sendKeyXor << ",\"packetCounterStart\":" << c.packetCounterStart
      << ",\"scrambleMask\":" << unsigned(c.scrambleMask) << ",\"recvKeyHex\":\"" << hex(c.recvKey)
      << "\",\"serverCipherKeyHex\":\"" << hex(c.serverCipherKey) << "\",\"answerTable\":[";
    for (size_t i = 0; i < c.answerTable.size(); ++i) o << (i ? "," : "") << c.answerTable[i];
    o << "]}";
    std::ofstream(path) << o.str();
    return path;
}

// A python3 peer started by the test: it prints its port on the first line of stdout.
// The destructor stops it (by its own pid) and reaps it.
class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            static char py[] = "/usr/bin/python3";
            argv.push_back(py);
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(py, argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        m_port = std::atoi(ReadLine(10000).c_str());
    }
    ~PeerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int st = 0;
            waitpid(m_pid, &st, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    unsigned short Port() const { return static_cast<unsigned short>(m_port); }

    // One line of the peer's stdout, empty after the time-out.
    std::string ReadLine(int timeoutMs) {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (read(m_out, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return line;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_port = 0;
};

// Calls step until pred holds or the time is up; answers pred's last value.
inline bool PollUntil(const std::function<void()>& step, const std::function<bool()>& pred, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The faulty HTTP peer (tests/support/peers/faulty_http.py) serving a folder over http, or
// over https with a certificate and its key; Fault makes it fail on a path (see the peer).
class FaultyPeer {
public:
    explicit FaultyPeer(const std::string& folder, const std::string& cert = "", const std::string& key = "",
                        int limitSeconds = 120)
        : m_tls(!cert.empty()),
          m_peer(Args(folder, cert, key, limitSeconds)) {}
    unsigned short Port() const { return m_peer.Port(); }
    std::string Base() const { return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()); }
    // count 0: every request of the path.
    bool Fault(const std::string& path, const std::string& mode, int count = 1) {
        HttpClient c;
        return c.SendHttpGetRequest(Base() + "/fault?path=" + Escape(path) + "&mode=" + Escape(mode) +
                                        "&count=" + std::to_string(count), 10) &&
               c.GetBody() == "ok";
    }
    std::string Ranges(const std::string& path) {
        HttpClient c;
        return c.SendHttpGetRequest(Base() + "/ranges?path=" + Escape(path), 10) ? c.GetBody() : "<none>";
    }
    int Count(const std::string& path) {
        HttpClient c;
        return c.SendHttpGetRequest(Base() + "/count?path=" + Escape(path), 10) ? std::atoi(c.GetBody().c_str()) : -1;
    }

private:
    static std::vector<std::string> Args(const std::string& folder, const std::string& cert, const std::string& key,
                                         int limitSeconds) {
        std::vector<std::string> a{SourceDir() + "/tests/support/peers/faulty_http.py", std::to_string(limitSeconds),
                                   folder};
        if (!cert.empty()) a.insert(a.end(), {"--tls", cert, key});
        return a;
    }
    static std::string Escape(const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }
    bool m_tls;
    PeerProcess m_peer;
};

// A test CA and a server certificate for 127.0.0.1 signed by it, made by openssl in dir:
// dir/ca.pem, dir/server.pem and dir/server.key. False (with openssl's output in
// dir/openssl.log) when openssl fails.
inline bool MakeTestCertificates(const std::string& dir) {
    const std::string cmd =
        "mkdir -p '" + dir + "' && cd '" + dir + "' && printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
        "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 -subj /CN=BriskTestCA && "
        "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 1 "
        "-extfile ext.cnf > openssl.log 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace nettest
