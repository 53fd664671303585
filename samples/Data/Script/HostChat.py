# The script class of the host's sample form "HostChat".
import HostForms


class HostChat(HostForms.HostFormScript):
    pass
