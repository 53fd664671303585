// The world module's HTTP requests and downloads from a script, through the shell's
// request thread and download manager, against a local HTTP peer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "SrcClient/Game/ClientTestSupport.h"
#include "HttpMultiThreadDownloader.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "network/HttpRequestThread.h"
#include "support/ScriptTestHost.h"

namespace {

const char* kPrelude =
    "import _IPY_GAMEWORLD as W\n"
    "class _World:\n"
    "    __swig_destroy__ = W.delete_IPY_GAMEWORLD\n"
    "W.IPY_GAMEWORLD_swigregister(_World)\n"
    "w = W.new_IPY_GAMEWORLD()\n";

}  // namespace

// A page and a file from a local HTTP peer: the answers reach the script on the main loop.
TEST(ModulesHttp, ScriptRequestsAPageAndDownloadsAFile) {
    nettest::PeerProcess peer({nettest::PeerScript("http_fixture.py"), "60"});
    const std::string base = "http://127.0.0.1:" + std::to_string(peer.Port());
    ScriptTestHost host;
    host.RecordKeys({"HttpRecv", "HttpDownloadFileProgress"});
    ASSERT_TRUE(host.Start());
    {
        ClientFixture fixture;
        fixture.systems.script = &host.Host();
        fixture.systems.realHttp = true;
        Client* client = fixture.Running();
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(host.Host().RunString(kPrelude));
        ASSERT_TRUE(host.Host().RunString(("W.IPY_GAMEWORLD_SentHttpRequest(w, '" + base + "/echo', 'hello=1')\n"
                                           "W.IPY_GAMEWORLD_HttpDownloaderInit(w, 2, 20)\n"
                                           "W.IPY_GAMEWORLD_SentHttpDownloadFileRequest(w, 'f1', '" + base +
                                           "/file/a.bin?size=1000', 'Down/a.bin')\n").c_str()));
        EXPECT_TRUE(host.Calls().empty()) << "nothing arrives before a frame runs";
        auto seen = [&](const std::string& part) {
            for (const std::string& c : host.Calls())
                if (c.find(part) != std::string::npos) return true;
            return false;
        };
        nettest::PollUntil([&] {
            client->MainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }, [&] { return seen("('HttpRecv', 'hello=1')") && seen("'f1', " + std::to_string(DOWNLOAD_SUCCEEDED)); },
            20000);
        EXPECT_TRUE(seen("('HttpRecv', 'hello=1')"));
        EXPECT_TRUE(seen("('HttpDownloadFileProgress', 'f1', " + std::to_string(DOWNLOAD_SUCCEEDED)));
        host.Host().RunString("import gc\nglobals().clear()\ngc.collect()\n");
        // Both live on past the client; they go before the services they report to.
        HttpMultiThreadDownloader::GetInstance()->Release();
        HttpRequestThread::GetInstance()->Release();
    }
}
