# The script object of the host's sample edit form: it takes the form's events and does nothing.


class HostShellEdit:
    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return lambda *args: None
