# The script class of the host's sample form "HostControls".
import HostForms


class HostControls(HostForms.HostFormScript):
    pass
