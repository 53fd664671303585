# The script class of the host's sample form "HostLists": fills its list box, tree, item
# slot and progress bar through the window module.
import HostForms
import _IPY_GAMEWORLD as W

call = HostForms.call
argb = HostForms.argb


class HostLists(HostForms.HostFormScript):
    def fill(self, form):
        def child(name):
            return call("GetWndMark", form, name)

        self.fill_list(child("List"))
        self.fill_tree(child("Tree"))
        slot = child("Slot")
        call("SetPyBtnDrawText", slot, 3, argb(255, 255, 0), "12", "system")
        text = W.new_tagIPYDrawTextInfo()
        W.tagIPYDrawTextInfo_sText_set(text, "Lv3")
        W.tagIPYDrawTextInfo_color_set(text, argb(255, 255, 255))
        W.tagIPYDrawTextInfo_posX_set(text, 4)
        W.tagIPYDrawTextInfo_posY_set(text, 24)
        call("PyBtnAddMultiLineText", slot, text)
        call("Progress_SetDigitalShow", child("Bar"))

    @staticmethod
    def fill_list(mark):
        call("ListBox_SetCol", mark, 2, 96)
        call("ListBox_SetRow", mark, 5, 28)
        call("ListBox_ItemOffest", mark, 2, 4)
        text = W.new_tagIPYDrawTextInfo()
        W.tagIPYDrawTextInfo_posX_set(text, 48)
        W.tagIPYDrawTextInfo_posY_set(text, 6)
        for row, name in enumerate(("Sword", "Shield", "Potion", "Scroll", "Ring")):
            for col, (cell, colour) in enumerate(((name, argb(255, 242, 188)),
                                                  ("x%d" % (row + 1), argb(160, 220, 255)))):
                W.tagIPYDrawTextInfo_sText_set(text, cell)
                W.tagIPYDrawTextInfo_color_set(text, colour)
                call("ListBox_AddItemText", mark, row, col, text)
        ball = W.new_tagIPYDrawBmpInfo()
        W.tagIPYDrawBmpInfo_bmpPath_set(ball, "Data/Pic/ball.png")
        W.tagIPYDrawBmpInfo_posX_set(ball, 2)
        W.tagIPYDrawBmpInfo_posY_set(ball, 2)
        W.tagIPYDrawBmpInfo_scalex_set(ball, 0.5)
        W.tagIPYDrawBmpInfo_scaley_set(ball, 0.5)
        call("ListBox_AddItemBmp", mark, 1, 1, ball)
        call("ListBox_SelectItem", mark, 2, 0)

    @staticmethod
    def fill_tree(mark):
        gold = argb(255, 220, 120)
        bag = call("TreeView_InsertNodeEx", mark, -1, "Bag", 0, 1, True, gold)
        call("TreeView_InsertNodeEx", mark, bag, "Herbs", 0, 2, False, gold)
        arms = call("TreeView_InsertNodeEx", mark, bag, "Arms", 0, 3, True, gold)
        call("TreeView_InsertNodeEx", mark, arms, "Bow", 0, 4, False, gold)
        call("TreeView_InsertNodeEx", mark, -1, "Bank", 0, 5, False, gold)
        for node in (bag, arms):
            call("TreeView_ExpandNode", mark, node, True)
        call("TreeView_SetSelectNode", mark, arms, True)
