# Builds the host's map scene through the process and object modules: the sample map, two
# creatures, goods on the ground and a magic on a tile. Answers their marks.
import _IPY_GAMEOBJ as O
import _IPY_GAMEPROCESS as P
import _IPY_GAMEWORLD as W


# The game's proxy classes own their objects; these stand in for them.
class _Obj:
    __swig_destroy__ = O.delete_IPY_GAMEOBJ


class _Process:
    __swig_destroy__ = P.delete_IPY_GAMEPROCESS


class _Pos:
    __swig_destroy__ = W.delete_IpyPos


O.IPY_GAMEOBJ_swigregister(_Obj)
P.IPY_GAMEPROCESS_swigregister(_Process)
W.IpyPos_swigregister(_Pos)
obj = O.new_IPY_GAMEOBJ()
process = P.new_IPY_GAMEPROCESS()

DIR_DOWN = 4


def _tile(x, y):
    """The tile under a screen point; the first view shows the map's top-left corner."""
    pos = P.IPY_GAMEPROCESS_ScreenToTile(process, x, y)
    return W.IpyPos_PosX_get(pos), W.IpyPos_PosY_get(pos)


def build():
    if not P.IPY_GAMEPROCESS_ChangeScene(process, "sample.map", 0, 0, "", 0, False):
        return ()
    walker = O.IPY_GAMEOBJ_CreateNpc(obj, 1, "walker01", *_tile(200, 200), "")
    guard = O.IPY_GAMEOBJ_CreateNpc(obj, 2, "guard01", *_tile(420, 230), "")
    for mark in (walker, guard):
        if mark:
            O.IPY_GAMEOBJ_SetObjDir(obj, mark, DIR_DOWN)
    goods = O.IPY_GAMEOBJ_CreateObjModel(obj, 3, 3, "ball", *_tile(120, 300), "")
    ring = P.IPY_GAMEPROCESS_CreateProcessEffectObj(process, "ring", *_tile(270, 250))
    return walker, guard, goods, ring
