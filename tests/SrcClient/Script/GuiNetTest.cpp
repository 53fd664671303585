/*
 * Runs one network round trip driven by a script: it connects to a peer process, sends a frame
 * from the connect callback, and the reply reaches two handlers registered under one packet
 * number. The client's main loop is pumped until three calls are recorded, and their order is then
 * compared.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "network/NetProtocolConfig.h"
#include "support/ScriptTestHost.h"

using nettest::PollUntil;

namespace {

// A script that registers its own packet handler through the window module.
const char* kNet =
    "import _IPY_GAMEGUI as G, _IPY_NET as N, Recorder\n"
    "gui = G.new_IPY_GAMEGUI()\n"
    "net = N.new_IPY_NET()\n"
    "def start(port):\n"
    "    G.IPY_GAMEGUI_RegNetMsg(gui, 0x0A01, 'Net', 'on_packet', False)\n"
    "    G.IPY_GAMEGUI_RegNetMsg(gui, 0x0A01, b'Net', b'on_second', True)\n"
    "    Recorder.calls.append(('start', N.IPY_NET_Connect(net, '127.0.0.1', port)))\n"
    "def connect_ok():\n"
    "    N.IPY_NET_PackSend(net, b'echo:\\x0a\\x01\\x00z', 9)\n"
    "def on_packet(data):\n"
    "    Recorder.calls.append(('packet', data))\n"
    "def on_second(data):\n"
    "    Recorder.calls.append(('second', data))\n"
    "    N.IPY_NET_DisConnect(net)\n";

}  // namespace

TEST(GuiNetTest, RegisteredHandlersReceiveAPacketFromALoopbackPeerInOrder) {
    ScriptTestHost host;
    host.AddScript("Net.py", kNet);
    host.AddFunction("ConnectOK", "Net.py", "connect_ok");
    ASSERT_TRUE(host.Start());
    std::unique_ptr<ClientFixture> fixture(new ClientFixture());
    // The client borrows the host by raw pointer, so the host is declared first and the fixture is
    // reset before it goes.
    fixture->systems.script = &host.Host();
    Client* client = fixture->Running();
    ASSERT_NE(client, nullptr);
    const std::string cfg = nettest::WriteConfigJson(
        GetNetProtocolConfig(), nettest::TestTmp() + "/gui_net_cfg_" + std::to_string(getpid()) + ".json");
    nettest::PeerProcess peer({nettest::PeerScript("frame_peer.py"), cfg});
    ASSERT_TRUE(host.Host().RunString("import Net\nNet.start(" + std::to_string(peer.Port()) + ")\n"));
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return host.Calls().size() >= 3; }));
    // The 9 bytes sent are the 5 of echo: plus 0A 01 00 7A, and both handlers get just those last
    // four. One handler was registered with text names and the other with bytes, so both spellings
    // must resolve.
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('start', True)", "('packet', b'\\n\\x01\\x00z')",
                                                      "('second', b'\\n\\x01\\x00z')"}));
    fixture.reset();
    std::remove(cfg.c_str());
}
