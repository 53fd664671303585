#include "GuiRefusals.h"

#include "ITrace.h"
#include "ScriptMark.h"
#include "XWindow.h"

namespace {

const char* const kTexts[GR_COUNT] = {
    "Function %s: param %s = 0!",
    "Function : %s;  WndMark is NULL",
    "Function : %s;   current operation window %s is not %s",
    "Function : %s;  can't find window %s",
    "invalid formMark. Function: IPY_GAMEGUI::%s",
    "Function : %s;  current operation window  %s is not %s",
    "Function : %s ; can't find window %s",
    "Function : %s;   childMark = 0",
};

const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace

const char* GuiRefusals::Text(GuiRefusal which) { return which >= 0 && which < GR_COUNT ? kTexts[which] : ""; }

void GuiRefusals::TraceMark(const char* op, const GuiMarkText& how) {
    if (!g_pTrace) return;
    if (how.family == GR_MARK_ZERO)
        g_pTrace->TraceErrorLn(Text(GR_MARK_ZERO), OrEmpty(op), OrEmpty(how.word));
    else
        g_pTrace->TraceErrorLn(Text(how.family), OrEmpty(op));
}

void GuiRefusals::TraceWrongClass(const char* op, const char* subject, const char* className, GuiRefusal which) {
    if (g_pTrace) g_pTrace->TraceErrorLn(Text(which), OrEmpty(op), OrEmpty(subject), OrEmpty(className));
}

void GuiRefusals::TraceNotFound(const char* op, const char* name, GuiRefusal which) {
    if (g_pTrace) g_pTrace->TraceErrorLn(Text(which), OrEmpty(op), OrEmpty(name));
}

void GuiRefusals::TraceOp(const char* op, GuiRefusal which) {
    if (g_pTrace) g_pTrace->TraceErrorLn(Text(which), OrEmpty(op));
}

XWindow* GuiRefusals::Window(intptr_t mark, const char* op, const GuiMarkText& how) {
    XWindow* window = LookupMarkAs<XWindow>(mark, "XWindow");
    if (window == nullptr) TraceMark(op, how);
    return window;
}

XWindow* GuiRefusals::Child(XWindow* parent, const char* name, const char* op, GuiRefusal which) {
    XWindow* child = parent && name ? parent->FindWindowByName(name) : nullptr;
    if (child == nullptr) TraceNotFound(op, name, which);
    return child;
}
