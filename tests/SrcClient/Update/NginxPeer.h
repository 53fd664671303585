#pragma once
// nginx started by a test or a benchmark as an ordinary process on a free loopback port,
// serving a folder over http or https; stopped (by its own pid) with the object.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

inline int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

inline bool CanConnect(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// nginx as an ordinary process on a free port, everything it writes inside dir; with
// tls it serves https on a certificate in dir ("server.pem", "server.key"). A free port can
// be taken by another process before nginx binds it (tests run in parallel), so nginx
// counts as started only once its pid file stands, which it writes after binding; when it
// cannot bind, it is started again on another port.
class Nginx {
public:
    Nginx(const std::string& dir, const std::string& docRoot, bool tls) : m_dir(dir) {
        for (int attempt = 0; attempt < 5 && m_pid <= 0; ++attempt) Start(docRoot, tls);
    }
    ~Nginx() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int st = 0;
            waitpid(m_pid, &st, 0);
        }
    }
    int Port() const { return m_port; }
    bool Running() const { return m_pid > 0 && CanConnect(m_port); }
    std::string ErrorLog() {
        std::ifstream in(m_dir + "/error.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    void Start(const std::string& docRoot, bool tls) {
        const std::string pidFile = m_dir + "/nginx.pid";
        unlink(pidFile.c_str());
        m_port = FreePort();
        std::ofstream conf(m_dir + "/nginx.conf");
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << pidFile << ";\n"
             << "error_log " << m_dir << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
             << "  access_log " << m_dir << "/access.log;\n"
             << "  client_body_temp_path " << m_dir << "/body;\n  proxy_temp_path " << m_dir << "/proxy;\n"
             << "  fastcgi_temp_path " << m_dir << "/fastcgi;\n  uwsgi_temp_path " << m_dir << "/uwsgi;\n"
             << "  scgi_temp_path " << m_dir << "/scgi;\n  default_type application/octet-stream;\n"
             << "  server {\n    listen 127.0.0.1:" << m_port << (tls ? " ssl" : "") << ";\n";
        if (tls)
            conf << "    ssl_certificate " << m_dir << "/server.pem;\n    ssl_certificate_key " << m_dir
                 << "/server.key;\n";
        conf << "    root " << docRoot << ";\n    location = /test_echo { return 200 \"echo\"; }\n"
             << "    location /slow/ { limit_rate 40k; }\n  }\n}\n";
        conf.close();
        const pid_t pid = fork();
        if (pid == 0) {
            // Dies with the test and keeps none of its output streams.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const std::string c = m_dir + "/nginx.conf", e = m_dir + "/error.log";
            execl("/usr/sbin/nginx", "nginx", "-p", m_dir.c_str(), "-c", c.c_str(), "-e", e.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return;
        for (int i = 0; i < 500; ++i) {
            int st = 0;
            if (waitpid(pid, &st, WNOHANG) == pid) return;  // it could not start (the port was taken)
            std::ifstream in(pidFile);
            long written = 0;
            if (in >> written && written == pid && CanConnect(m_port)) {
                m_pid = pid;
                return;
            }
            usleep(10000);
        }
        kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
    }

    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};
