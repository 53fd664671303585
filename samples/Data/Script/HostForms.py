# Builds the host's sample forms through the window module: a game form bound to the
# script class of its name, filled from its form file "Data\Forms\<name>.scp".
import _IPY_COMM as C
import _IPY_GAMEGUI as G
import _IPY_GAMEWORLD as W


# The game's proxy classes own their objects; these two stand in for them.
class _Gui:
    __swig_destroy__ = G.delete_IPY_GAMEGUI


class _Comm:
    __swig_destroy__ = C.delete_IPY_COMM


G.IPY_GAMEGUI_swigregister(_Gui)
C.IPY_COMM_swigregister(_Comm)
for _record in ("tagIPYDrawTextInfo", "tagIPYDrawBmpInfo"):
    getattr(W, _record + "_swigregister")(
        type(_record, (), {"__swig_destroy__": getattr(W, "delete_" + _record)}))
gui = G.new_IPY_GAMEGUI()
comm = C.new_IPY_COMM()


class HostFormScript:
    """The script object of a host form: notes its events in the trace."""

    def _note(self, event):
        C.IPY_COMM_TraceLn(comm, "%s: %s" % (type(self).__name__, event))

    def OnCreate(self):
        self._note("OnCreate")

    def OnShow(self):
        self._note("OnShow")

    def OnClose(self):
        self._note("OnClose")

    def OnWndEffect(self):
        self._note("OnWndEffect")

    def OnChildMessage(self, event, mark, name, data, x, y):
        pass

    def fill(self, form):
        """Fills the built form's controls; the form's mark is `form`."""


def call(op, *args):
    """The window module's operation `op` on the shared interface object."""
    return getattr(G, "IPY_GAMEGUI_" + op)(gui, *args)


def argb(red, green, blue, alpha=255):
    """A colour word (0xAARRGGBB) as the signed int the module takes."""
    word = alpha << 24 | red << 16 | green << 8 | blue
    return word - (1 << 32) if word & 0x80000000 else word


def build(name):
    form = G.IPY_GAMEGUI_NewGameForm(gui, name)
    G.IPY_GAMEGUI_CreateGameForm(gui, form, name)
    instance = G.IPY_GAMEGUI_GetFormPyInstance(gui, form)
    if instance is not None:
        instance.fill(form)
    return form
