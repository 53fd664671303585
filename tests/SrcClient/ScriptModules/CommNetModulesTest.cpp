/*
 * Exercises the _IPY_COMM and _IPY_NET modules from scripts inside a running client. SetUp starts
 * the host, lends it to the client and imports one script whose functions record the calls that
 * reach them. The tests then evaluate Python expressions and compare the repr text, where <error>
 * stands for a raised exception. Those that wait for timers, packets or a worker thread pump the
 * client's main loop until the expected state appears.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SrcClient/Game/ClientTestSupport.h"
#include "Engine/TtfText.h"
#include "FileSystem/XFS.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "font/XFontMgr.h"
#include "network/NetProtocolConfig.h"
#include "XProfilerMgr.h"
#include "support/ScriptTestHost.h"

using nettest::PollUntil;

namespace {

// The last argument of PackSend is the number of bytes to send. 9 covers the 5 of echo: and the
// four after it, so EXTRA stays behind, while 99 is more than the 5 bytes given and is refused.
// on_exit tries both kinds of timer during shutdown and records the two answers.
const char* kModules =
    "import _IPY_COMM as C, _IPY_NET as N, Recorder\n"
    "comm = C.new_IPY_COMM()\n"
    "net = N.new_IPY_NET()\n"
    "def fire(param, tick):\n"
    "    Recorder.calls.append(('fire', param))\n"
    "class Form:\n"
    "    def OnTick(self, param, tick):\n"
    "        pass\n"
    "def on_exit():\n"
    "    Recorder.calls.append(('exit', C.IPY_COMM_RegisterClassTimer(comm, 'late', 10, Form(), 'OnTick'),\n"
    "                           C.IPY_COMM_RegisterPyTimer(comm, 'late2', 10, 'Mods', 'fire')))\n"
    "def start(port):\n"
    "    Recorder.calls.append(('start', N.IPY_NET_Connect(net, '127.0.0.1', port)))\n"
    "def connect_ok():\n"
    "    Recorder.calls.append(('ok',))\n"
    "    N.IPY_NET_PackSend(net, b'echo:\\x0a\\x01\\x00zEXTRA', 9)\n"
    "    N.IPY_NET_PackSend(net, b'echo:', 99)\n"
    "def on_packet(data):\n"
    "    Recorder.calls.append(('packet', data))\n"
    "    N.IPY_NET_DisConnect(net)\n";

class CommNetModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.AddScript("Mods.py", kModules);
        host.AddFunction("ConnectOK", "Mods.py", "connect_ok");
        host.AddFunction("OnGameExit", "Mods.py", "on_exit");
        ASSERT_TRUE(host.Start());
        fixture.reset(new ClientFixture());
        // The client has to know the script host before Running is called. The import at the end
        // puts C, N, comm and net where Eval finds them.
        fixture->systems.script = &host.Host();
        client = fixture->Running();
        ASSERT_NE(client, nullptr);
        host.Host().RunString("import Mods\nfrom Mods import C, N, comm, net\n");
    }
    // Drops the client while the host it points to still exists. If SetUp stopped early the
    // pointer is empty, and reset does nothing.
    void TearDown() override { fixture.reset(); }
    std::string Eval(const std::string& e) { return host.Eval(e); }
    // relative is appended without a separator, so it must not rely on one being added. Missing
    // folders are created, and binary mode writes zero bytes and line ends unchanged.
    void WriteData(const std::string& relative, const std::string& bytes) {
        const std::string path = host.WritableDir() + relative;
        boost::filesystem::create_directories(boost::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    ScriptTestHost host;
    std::unique_ptr<ClientFixture> fixture;
    Client* client = nullptr;
};

}  // namespace

TEST_F(CommNetModulesTest, CommonModuleReadsTracesAndAnswersPaths) {
    // The length of 9 keeps the zero byte in the string: 4 + 1 + 4. Loading stops at that byte, so
    // the script sees only head. A missing file gives an empty string and no exception.
    WriteData("Data/Configs/zero.txt", std::string("head\0tail", 9));
    WriteData("Data/Configs/plain.txt", "all of it");
    EXPECT_EQ(Eval("C.IPY_COMM_LoadGameData(comm, 'Data/Configs/zero.txt')"), "'head'");
    EXPECT_EQ(Eval("C.IPY_COMM_LoadGameData(comm, 'Data/Configs/plain.txt')"), "'all of it'");
    EXPECT_EQ(Eval("C.IPY_COMM_LoadGameData(comm, 'Data/Configs/missing.txt')"), "''");
    RecordingTrace* trace = fixture->Trace();
    // The percent sign has to come out as written, which it would not if the text were used as a
    // format string.
    Eval("C.IPY_COMM_TraceLn(comm, 'plain 100% line')");
    Eval("C.IPY_COMM_TraceError(comm, 'error line')");
    EXPECT_TRUE(trace->Has(TL_NORMAL, "plain 100% line"));
    EXPECT_TRUE(trace->Has(TL_ERROR, "error line"));
    EXPECT_EQ(Eval("type(C.IPY_COMM_GetTick(comm)) is int and -2**31 <= C.IPY_COMM_GetTick(comm) < 2**31"),
              "True");
    EXPECT_EQ(Eval("C.IPY_COMM_GetCurPath(comm)"), "'" + XFS::GetFullPath("Data", false) + "'");
    EXPECT_EQ(Eval("C.IPY_COMM_GetWritablePath(comm)"), "'" + XFS::ToInternalPath("") + "'");
    // A str with a lone surrogate cannot be encoded as UTF-8, so it is reported invalid just like
    // the raw byte FF.
    EXPECT_EQ(Eval("(C.IPY_COMM_IsValidUtf8String(comm, 'h\\u00e9'), C.IPY_COMM_IsValidUtf8String(comm, b'\\xff'),"
                   " C.IPY_COMM_IsValidUtf8String(comm, '\\udcff'))"),
              "(True, False, False)");
    EXPECT_EQ(Eval("C.IPY_COMM_LoadGameData(comm, 5)"), "<error>") << "a wrong argument raises";
    EXPECT_EQ(Eval("C.IPY_COMM_LoadGameData(None, 'Data/Configs/plain.txt')"), "<error>") << "no object, no call";
}

TEST_F(CommNetModulesTest, TextWidthMeasuresWithTheNamedOrTheDefaultFont) {
    const char* fontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    // The test depends on a font installed on the machine, so it is skipped, not failed, where the
    // file or the font system is not available.
    if (!std::ifstream(fontFile)) GTEST_SKIP() << "no free start-up font";
    engine::SetStartupFontFile(fontFile);
    if (!XFontMgr::GetInstance()->Create()) GTEST_SKIP() << "fonts cannot be made here";
    boost::shared_ptr<ITTFont> font = XFontMgr::GetInstance()->GetFont("system");
    ASSERT_TRUE(font);
    const long width = font->GetTextWidth("Brisk", 5);
    EXPECT_GT(width, 0);
    EXPECT_EQ(Eval("C.IPY_COMM_GetTextWidth(comm, 'system', 'Brisk')"), std::to_string(width));
    // An unknown font name is no error: the width is measured with the default font.
    EXPECT_EQ(Eval("C.IPY_COMM_GetTextWidth(comm, 'no such font', 'Brisk')"),
              std::to_string(XFontMgr::GetInstance()->GetDefaultFont()->GetTextWidth("Brisk", 5)));
}

TEST_F(CommNetModulesTest, ShortTimerFormRepeatsWithParameterZeroAndExitRefusesClassTimers) {
    EXPECT_EQ(Eval("C.IPY_COMM_RegisterPyTimer(comm, 'beat', 10, 'Mods', 'fire')"), "True");
    EXPECT_EQ(Eval("C.IPY_COMM_RegisterPyTimer(comm, 'beat2', 10, 'Mods', 'fire', 5, 1)"), "True");
    // Only records with parameter 0 count, and three are needed, so a short form that fired just
    // once would not pass.
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] {
        size_t zero = 0;
        for (const std::string& c : host.Calls()) zero += c == "('fire', 0)";
        return zero >= 3;
    }));
    EXPECT_EQ(Eval("C.IPY_COMM_DeleteTimer(comm, 'beat')"), "True");
    // The first delete removed the name, so the second finds nothing and says so.
    EXPECT_EQ(Eval("C.IPY_COMM_DeleteTimer(comm, 'beat')"), "False");
    host.ClearCalls();
    // Exit runs on_exit while the client shuts down. The timer on a class object is refused by
    // then, but the one on a module function is still accepted.
    client->Exit();
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('exit', False, True)"}));
}

TEST_F(CommNetModulesTest, NetworkModuleEndToEndAgainstALoopbackPeer) {
    const std::string cfg = nettest::WriteConfigJson(
        GetNetProtocolConfig(), nettest::TestTmp() + "/comm_net_cfg_" + std::to_string(getpid()) + ".json");
    nettest::PeerProcess peer({nettest::PeerScript("frame_peer.py"), cfg});
    ASSERT_TRUE(client->RegisterPythonNetEvent(0x0A01, const_cast<char*>("Mods"), const_cast<char*>("on_packet"),
                                               false));
    RecordingTrace* trace = fixture->Trace();
    host.Host().RunString("Mods.start(" + std::to_string(peer.Port()) + ")\n");
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return host.Calls().size() >= 3; }));
    // start comes before ok because Connect returns to the script before the connect callback is
    // raised.
    EXPECT_EQ(host.Calls(),
              (std::vector<std::string>{"('start', True)", "('ok',)", "('packet', b'\\n\\x01\\x00z')"}));
    EXPECT_TRUE(trace->Has(TL_ERROR, "IPY_NET::PackSend: length 99 does not fit the packet of 5 bytes"));
    // on_packet closed the connection itself, so receiving the packet and disconnecting are both
    // proved.
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(Eval("N.IPY_NET_PackSend(net, 'text', 4)"), "<error>") << "packets are bytes";
    std::remove(cfg.c_str());
}

// A Python thread a script starts cannot reach the timer tables or the socket while
// frames run: each call is refused and does nothing.
TEST_F(CommNetModulesTest, ModuleFunctionsOnAScriptsOwnThreadAreRefusedWhileFramesRun) {
    // Only RuntimeError is caught. Any other exception would end the worker early and leave the
    // count of refusals short.
    ASSERT_TRUE(host.Host().RunString(
        "import threading\n"
        "refused = []\n"
        "def hammer():\n"
        "    for k in range(200):\n"
        "        for call in (lambda: C.IPY_COMM_RegisterPyTimer(comm, 't%d' % k, 1, 'Mods', 'fire'),\n"
        "                     lambda: C.IPY_COMM_DeleteTimer(comm, 'beat'),\n"
        "                     lambda: N.IPY_NET_PackSend(net, b'x' * 64, 64)):\n"
        "            try:\n"
        "                call()\n"
        "            except RuntimeError:\n"
        "                refused.append(1)\n"
        "worker = threading.Thread(target=hammer)\n"
        "worker.start()\n"));
    EXPECT_EQ(Eval("C.IPY_COMM_RegisterPyTimer(comm, 'beat', 5, 'Mods', 'fire')"), "True");
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return Eval("worker.is_alive()") == "False"; }));
    // 200 rounds of three calls make 600, so not a single call got through.
    EXPECT_EQ(Eval("len(refused)"), "600");
    EXPECT_EQ(Eval("C.IPY_COMM_DeleteTimer(comm, 't0')"), "False") << "no timer of the thread was made";
    EXPECT_EQ(Eval("C.IPY_COMM_DeleteTimer(comm, 'beat')"), "True") << "the thread deleted nothing";
}

// Sections a script opens nest at most 64 deep; the rest are traced once and ignored,
// and the matching closes bring the profiler back to where it was.
TEST_F(CommNetModulesTest, ProfilerSectionsOfTheScriptsNestBoundedly) {
    XProfilerMgr& mgr = XProfilerMgr::GetInstance();
    Eval("C.IPY_COMM_EnableProfileSystem(comm, True)");
    const XProfilerMgr::ProfilerNode* start = mgr.Current();
    ASSERT_TRUE(host.Host().RunString("for k in range(5000): C.IPY_COMM_BeginProfile(comm, 's%d' % k)\n"));
    int depth = 0;
    // Counts the steps from the current node up to the root, so levels that were open before the
    // loop are included in the limit of 64.
    for (const XProfilerMgr::ProfilerNode* n = mgr.Current(); n && n->parent; n = n->parent) ++depth;
    EXPECT_LE(depth, 64);
    EXPECT_TRUE(fixture->TraceHas(TL_ERROR, "profiler sections nest deeper than 64"));
    // The closes run from s0 upwards, not innermost first, and there are as many as there were
    // opens. Those that belong to ignored sections must not close a real one, or Current would end
    // up above start.
    ASSERT_TRUE(host.Host().RunString("for k in range(5000): C.IPY_COMM_EndProfile(comm, 's%d' % k)\n"));
    EXPECT_EQ(mgr.Current(), start);
    // The profiler is a single shared object, so it is switched off again for the tests that
    // follow.
    Eval("C.IPY_COMM_EnableProfileSystem(comm, False)");
}
