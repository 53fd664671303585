# Sample game script for the host's client run: connects to the sample server, sends
# one packet, waits for its answer and for three beats of a timer, then disconnects.
import os

import _IPY_COMM as comm_module
import _IPY_NET as net_module

comm = comm_module.new_IPY_COMM()
net = net_module.new_IPY_NET()
state = {"beats": 0, "answer": None}


def trace(text):
    comm_module.IPY_COMM_TraceLn(comm, "sample script: " + text)


def OnStart():
    port = int(os.environ.get("BRISK_SAMPLE_SERVER_PORT", "0"))
    comm_module.IPY_COMM_RegisterPyTimer(comm, "sample beat", 100, "ClientSample", "OnBeat", 7, 3)
    if port <= 0:
        trace("no sample server")
        return
    trace("connecting to 127.0.0.1:%d" % port)
    net_module.IPY_NET_Connect(net, "127.0.0.1", port)


def OnConnectOK():
    packet = b"\x0a\x01hello from the sample script"
    trace("connected, sending %d bytes" % len(packet))
    net_module.IPY_NET_PackSend(net, packet, len(packet))


def OnConnectError():
    trace("the connect failed")


def OnClose():
    trace("the server closed the link")


def OnPacket(data):
    state["answer"] = data[2:].decode("utf-8", "replace")
    trace("server answered: " + state["answer"])
    Finish()


def OnBeat(param, tick):
    state["beats"] += 1
    trace("timer beat %d (parameter %d)" % (state["beats"], param))
    Finish()


def Finish():
    if state["beats"] < 3 or state["answer"] is None:
        return
    net_module.IPY_NET_DisConnect(net)
    done = comm_module.IPY_COMM_GetWritablePath(comm) + "client_sample.done"
    with open(done, "w") as f:
        f.write("answer: %s\nbeats: %d\n" % (state["answer"], state["beats"]))
    trace("done")
