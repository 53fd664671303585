/*
 * Runs Python scripts against a peer process on the loopback address and checks what their packet
 * handlers recorded. Each test starts a script host, lends it to a client fixture, starts the peer
 * with the protocol settings written out as JSON, and calls the script's start() with the peer's
 * port. It then pumps client->MainLoop() while connect_ok sends an "echo:" packet, the peer
 * returns the bytes after that prefix, and the registered handlers append to Recorder.calls, which
 * host.Calls() reads back as text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>

#include "SrcClient/Game/ClientTestSupport.h"
#include "SrcKernel/Bcl/network/NetTestUtil.h"
#include "ScriptMark.h"
#include "XHtmlControl.h"
#include "XLine.h"
#include "XTagHandlerMgr.h"
#include "XTagParser.h"
#include "network/NetProtocolConfig.h"
#include "support/FixedFont.h"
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

// The packet is the 5 bytes "echo:" plus 0a 01 00 7a, hence the length 9. The peer returns the
// last four, whose first two match the registered head 0x0A01. The second registration names its
// handler in bytes and leaves the first in place, so both run, in the order registered.
TEST(GuiNetTest, RegisteredHandlersReceiveAPacketFromALoopbackPeerInOrder) {
    ScriptTestHost host;
    host.AddScript("Net.py", kNet);
    // The script never calls connect_ok itself; the send depends on this entry.
    host.AddFunction("ConnectOK", "Net.py", "connect_ok");
    ASSERT_TRUE(host.Start());
    std::unique_ptr<ClientFixture> fixture(new ClientFixture());
    // The fixture borrows the host by address, so the host is declared first and must outlive it.
    fixture->systems.script = &host.Host();
    Client* client = fixture->Running();
    ASSERT_NE(client, nullptr);
    // The process id in the name keeps test processes running side by side from sharing the file.
    const std::string cfg = nettest::WriteConfigJson(
        GetNetProtocolConfig(), nettest::TestTmp() + "/gui_net_cfg_" + std::to_string(getpid()) + ".json");
    nettest::PeerProcess peer({nettest::PeerScript("frame_peer.py"), cfg});
    ASSERT_TRUE(host.Host().RunString("import Net\nNet.start(" + std::to_string(peer.Port()) + ")\n"));
    // Stopping at three or more, not exactly three, lets an unexpected extra call reach the exact
    // comparison below.
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return host.Calls().size() >= 3; }));
    EXPECT_EQ(host.Calls(), (std::vector<std::string>{"('start', True)", "('packet', b'\\n\\x01\\x00z')",
                                                      "('second', b'\\n\\x01\\x00z')"}));
    // Releases the client while the host it points to is still alive.
    fixture.reset();
    std::remove(cfg.c_str());
}

namespace {

// A chat line and a rich-text log of a form built from Python; the line's contents go to the peer,
// which echoes them back as a packet of the registered head, and land in the log.
const char* kChat =
    "import _IPY_GAMEGUI as G, _IPY_NET as N, Recorder\n"
    "gui = G.new_IPY_GAMEGUI()\n"
    "net = N.new_IPY_NET()\n"
    "def g(op, *a):\n"
    "    return getattr(G, 'IPY_GAMEGUI_' + op)(gui, *a)\n"
    "def start(port):\n"
    "    global form, line, log\n"
    "    form = g('NewGameForm', '')\n"
    "    g('CreateGameForm', form, 'ChatKit')\n"
    "    line = g('GetWndMark', form, 'Line')\n"
    "    log = g('GetWndMark', form, 'Log')\n"
    "    g('ChatEdit_InsertCustomInfo', line, 'Sword#(color,9,9,9)', -16711936, 'item:7')\n"
    "    g('RegNetMsg', 0x0A01, 'Chat', 'on_packet', False)\n"
    "    Recorder.calls.append(('start', line != 0 and log != 0, N.IPY_NET_Connect(net, '127.0.0.1', port)))\n"
    "def connect_ok():\n"
    "    info = g('ChatEdit_GetChatInfo', line).encode('utf-8', 'surrogateescape')\n"
    "    g('ChatEdit_Clear', line)\n"
    "    N.IPY_NET_PackSend(net, b'echo:\\x0a\\x01' + info, 7 + len(info))\n"
    "def on_packet(data):\n"
    "    g('AddRichEditText', log, data[2:])\n"
    "    Recorder.calls.append(('shown', data[2:]))\n"
    "    N.IPY_NET_DisConnect(net)\n";

}  // namespace

// connect_ok passes 7 + len(info) because "echo:" is 5 bytes and the head 2; on_packet cuts that
// head off again with data[2:]. Encoding with surrogateescape keeps bytes that are not valid UTF-8
// unchanged on the way out.
TEST(GuiNetTest, ChatLineContentsGoOutAsAPacketAndComeBackIntoARichTextLog) {
    ScriptTestHost host;
    host.AddScript("Chat.py", kChat);
    host.AddFunction("ConnectOK", "Chat.py", "connect_ok");
    ASSERT_TRUE(host.Start());
    boost::filesystem::create_directories(host.WritableDir() + "Data/Forms");
    // The temporary stream closes at the end of this statement, so the form is complete on disk
    // before the script opens it. The file name and the object names Line and Log must match those
    // the script asks for.
    std::ofstream(host.WritableDir() + "Data/Forms/ChatKit.scp", std::ios::binary)
        << "Object ChatKit:window = 1\n{\nrect = 0,0,400,300\n"
           "Object Line:chatedit = 2\n{\nerect = 0,0,300,20\n}\n"
           "Object Log:html = 3\n{\nerect = 0,30,300,200\n}\n}\n";
    std::unique_ptr<ClientFixture> fixture(new ClientFixture());
    fixture->systems.script = &host.Host();
    fixture->systems.realWndSys = true;
    Client* client = fixture->Running();
    ASSERT_NE(client, nullptr);
    boost::shared_ptr<ITTFont> font(new FixedFont);
    // The lambda holds the font by shared pointer, and it answers every font name with that same
    // font.
    XTagParser::SetFontLookup([font](const std::string&) { return font; });
    XTagHandlerMgr::GetInstance()->Create();
    const std::string cfg = nettest::WriteConfigJson(
        GetNetProtocolConfig(), nettest::TestTmp() + "/gui_chat_cfg_" + std::to_string(getpid()) + ".json");
    nettest::PeerProcess peer({nettest::PeerScript("frame_peer.py"), cfg});
    ASSERT_TRUE(host.Host().RunString("import Chat\nChat.start(" + std::to_string(peer.Port()) + ")\n"));
    EXPECT_TRUE(PollUntil([&] { client->MainLoop(); }, [&] { return host.Calls().size() >= 2; }));
    // Fatal, because the next lines index both entries.
    ASSERT_EQ(2u, host.Calls().size());
    EXPECT_EQ("('start', True, True)", host.Calls()[0]);
    EXPECT_NE(host.Calls()[1].find("#(link,"), std::string::npos) << host.Calls()[1];
    XHtmlControl* log = LookupMarkAs<XHtmlControl>(std::stoll(host.Eval("Chat.log")), "XWindow");
    ASSERT_NE(log, nullptr);
    std::vector<std::string> items;
    // Gathers the items of all lines, so a tag wrongly read out of the link's text would show up
    // as a different list.
    for (int l = 0; l < log->GetLineCount(); ++l)
        for (int i = 0; i < log->GetLine(l)->GetItemCount(); ++i)
            items.push_back(log->GetLine(l)->GetItem(i)->GetCopyContent());
    EXPECT_EQ(std::vector<std::string>{"Sword#(color,9,9,9)"}, items) << "one link; its text starts no tag";
    // connect_ok read the contents before clearing the line, so only the line is empty by now.
    EXPECT_EQ(host.Eval("Chat.g('ChatEdit_GetChatInfo', Chat.line)"), "''");
    // The lookup is static and would otherwise stay in force for later tests.
    XTagParser::SetFontLookup(nullptr);
    fixture.reset();
    std::remove(cfg.c_str());
}
