# Builds the host's sample forms through the window module: a game form bound to the
# script class of its name, filled from its form file "Data\Forms\<name>.scp".
import _IPY_COMM as C
import _IPY_GAMEGUI as G


# The game's proxy classes own their objects; these two stand in for them.
class _Gui:
    __swig_destroy__ = G.delete_IPY_GAMEGUI


class _Comm:
    __swig_destroy__ = C.delete_IPY_COMM


G.IPY_GAMEGUI_swigregister(_Gui)
C.IPY_COMM_swigregister(_Comm)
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


def build(name):
    form = G.IPY_GAMEGUI_NewGameForm(gui, name)
    G.IPY_GAMEGUI_CreateGameForm(gui, form, name)
    return form
