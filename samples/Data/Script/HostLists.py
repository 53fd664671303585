# The script class of the host's sample form "HostLists".
import HostForms


class HostLists(HostForms.HostFormScript):
    pass
