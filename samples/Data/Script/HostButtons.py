# The script class of the host's sample form "HostButtons".
import HostForms


class HostButtons(HostForms.HostFormScript):
    pass
