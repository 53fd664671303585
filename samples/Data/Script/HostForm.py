# The script class of the host's sample form "HostForm".
import HostForms


class HostForm(HostForms.HostFormScript):
    pass
