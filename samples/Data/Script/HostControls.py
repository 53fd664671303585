# The script class of the host's sample form "HostControls": checks its check box
# through the window module.
import HostForms


class HostControls(HostForms.HostFormScript):
    def fill(self, form):
        HostForms.call("SetWndCheck", form, "Check", True)
