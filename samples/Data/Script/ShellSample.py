# Sample game script for the host's shell run: traces the map load's brackets and the
# presses on the map, and writes the tile of each click for the host to walk the hero to.
import _IPY_COMM as comm_module

comm = comm_module.new_IPY_COMM()


def trace(text):
    comm_module.IPY_COMM_TraceLn(comm, "shell sample: " + text)


def OnBeginLoadMap(world):
    trace("begin load map")


def OnEndLoadMap():
    trace("end load map")


def OnMouseDown(item, kind, x, y):
    trace("press on tile (%d, %d), item %d" % (x, y, item))


def OnClick(item, kind, x, y):
    trace("click on tile (%d, %d)" % (x, y))
    with open(comm_module.IPY_COMM_GetWritablePath(comm) + "shell_click.txt", "w") as f:
        f.write("%d %d\n" % (x, y))
