# The script class of the host's sample form "HostChatLine": puts an item link into its
# chat line through the window module; what the player types goes in front of it.
import HostForms

call = HostForms.call
argb = HostForms.argb


class HostChatLine(HostForms.HostFormScript):
    def fill(self, form):
        line = call("GetWndMark", form, "Line")
        call("ChatEdit_InsertCustomInfo", line, "Sword", argb(255, 120, 60), "item:12")
