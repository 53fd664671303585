# The script class of the host's sample form "HostChatLine".
import HostForms


class HostChatLine(HostForms.HostFormScript):
    pass
