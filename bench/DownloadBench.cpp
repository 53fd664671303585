// Download MB/s of a 50 MB file from a local server (python3 http.server on 127.0.0.1),
// through the downloader next to curl's own command line on the same file.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Engine/FileUtils.h"
#include "HttpDownloader.h"

namespace {

// Must equal what Server writes, 50 blocks of 1 MiB (52,428,800 bytes), since both rates are
// computed from it and not from the bytes received.
const int64_t kSize = 50LL * 1024 * 1024;

struct Server {
    pid_t pid = -1;
    int port = 0;
    std::string dir;
    Server() {
        dir = "/tmp/brisk-download-bench-" + std::to_string(getpid());
        std::system(("mkdir -p " + dir + "/serve " + dir + "/out").c_str());
        {
            // The inner scope closes the stream, so the file is complete before the fork.
            std::ofstream f(dir + "/serve/big.bin", std::ios::binary);
            std::string block(1 << 20, '\0');
            for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 7);
            for (int i = 0; i < 50; ++i) f << block;
        }
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            // Binding port 0 lets the system pick a free port. The print must flush, because
            // stdout is a pipe here and serve_forever() does not return.
            const std::string script =
                "import http.server,functools,sys\n"
                "h=functools.partial(http.server.SimpleHTTPRequestHandler,directory=sys.argv[1])\n"
                "http.server.SimpleHTTPRequestHandler.log_message=lambda *a: None\n"
                "s=http.server.ThreadingHTTPServer(('127.0.0.1',0),h)\n"
                "print(s.server_address[1],flush=True)\n"
                "s.serve_forever()\n";
            execl("/usr/bin/python3", "python3", "-c", script.c_str(), (dir + "/serve").c_str(), (char*)nullptr);
            // Reached only if execl fails; _exit skips the exit handlers and static destructors
            // inherited from the parent.
            _exit(127);
        }
        // With the parent's write end closed, a child that dies early gives fscanf end of file,
        // and port becomes 0 instead of the read hanging.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        // Blocks until the child prints its port, by which time the socket is already listening.
        if (f && std::fscanf(f, "%d", &port) != 1) port = 0;
    }
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            // Waits for the server to be gone before its directory is deleted.
            waitpid(pid, nullptr, 0);
        }
        std::system(("rm -rf " + dir).c_str());
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big.bin"; }
};

Server& TheServer() {
    // Built on first use and shared by both benchmarks, outside their timed loops.
    static Server s;
    return s;
}

struct NullListener : IHttpDownloaderListener {
    void NotifyHttpStatus(HttpDownloader*, HttpDownCxt*) override {}
};

void BM_Downloader50MB(benchmark::State& state) {
    Server& s = TheServer();
    engine::FileUtils::getInstance()->setWritablePath(s.dir + "/out/");
    NullListener listener;
    HttpDownloader dl(&listener);
    for (auto _ : state) {
        if (dl.DownLoad(s.Url(), "big.bin") != 0) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

void BM_CurlCommandLine50MB(benchmark::State& state) {
    Server& s = TheServer();
    const std::string cmd = "curl -s -o " + s.dir + "/out/curl.bin " + s.Url();
    for (auto _ : state) {
        // Each iteration also pays for starting a shell and curl.
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}

}  // namespace

// Wall time, as CPU time would leave out waiting on the socket.
BENCHMARK(BM_Downloader50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CurlCommandLine50MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
