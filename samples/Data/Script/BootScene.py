# The running game's own scene at the end of the boot: the scripts open a form and fill
# the sample map with creatures, goods and a magic, all through the script modules.
import _IPY_GAMEOBJ as O
import _IPY_GAMEPROCESS as P

import HostForms
import HostScene

DIR_DOWN = 4
GOODS = 3  # the thing class of goods on the ground


def build():
    """The number of things made: the form, two creatures, the goods and the magic."""
    if not P.IPY_GAMEPROCESS_ChangeScene(HostScene.process, "sample.map", 0, 0, "", 0, False):
        HostForms.C.IPY_COMM_TraceLn(HostForms.comm, "boot scene: the map did not load")
        return 0
    obj = HostScene.obj
    made = {}
    for npc_id, name, x, y in ((21, "walker01", 560, 300), (22, "guard01", 800, 330)):
        mark = O.IPY_GAMEOBJ_CreateNpc(obj, npc_id, name, *HostScene._tile(x, y), "")
        if mark:
            O.IPY_GAMEOBJ_SetObjDir(obj, mark, DIR_DOWN)
        made[name] = mark
    made["ball"] = O.IPY_GAMEOBJ_CreateObjModel(obj, GOODS, 23, "ball", *HostScene._tile(660, 430), "")
    made["ring"] = P.IPY_GAMEPROCESS_CreateProcessEffectObj(HostScene.process, "ring", *HostScene._tile(720, 380))
    made["form"] = HostForms.build("HostForm")
    HostForms.C.IPY_COMM_TraceLn(HostForms.comm, "boot scene: made " + ", ".join(
        name for name, mark in made.items() if mark) + "; not made: " + (", ".join(
            name for name, mark in made.items() if not mark) or "none"))
    return sum(1 for mark in made.values() if mark)
