# Sample game script: answers the host's start-up callbacks.
import _IPY_GAMEWORLD as world

started = []


def OnLogIn():
    started.append(world.PROJECT_NO)


def DescribePacket(zero, packet):
    head = packet[:2].hex()
    return "packet head %s, %d bytes, project %d" % (head, len(packet), started[0] if started else -1)
