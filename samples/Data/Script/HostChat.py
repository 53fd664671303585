# The script class of the host's sample form "HostChat": fills its rich-text log through
# the window module, a line set and one appended.
import HostForms

call = HostForms.call


class HostChat(HostForms.HostFormScript):
    def fill(self, form):
        log = call("GetWndMark", form, "Log")
        call("SetRichEditText", log,
             "#(color,^^255,220,80^^)[System] #(color,restore)The gates open at dawn.#(br,1)")
        call("AddRichEditText", log,
             "#(color,^^120,200,255^^)Bo: #(color,restore)Who comes to #(link,the market,"
             "color=^^255,120,60^^,underline=1,userdata=market)?")
