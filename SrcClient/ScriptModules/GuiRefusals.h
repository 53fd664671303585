#pragma once
// The refusal texts of module _IPY_GAMEGUI, one table for every operation, and the
// lookups that turn a window mark into a live window or trace the refusal. A mark of 0,
// an unknown mark and a mark of a window already destroyed are refused alike, with the
// same text, and nothing is dereferenced.
#include <cstdint>
#include <string>

#include "XWindow.h"

enum GuiRefusal {
    GR_MARK_ZERO,       // "Function %s: param %s = 0!" (operation, mark word)
    GR_MARK_NULL,       // "Function : %s;  WndMark is NULL" (operation)
    GR_WRONG_CLASS,     // "Function : %s;   current operation window %s is not %s" (operation, subject, class)
    GR_NOT_FOUND,       // "Function : %s;  can't find window %s" (operation, name)
    GR_INVALID_FORM,    // "invalid formMark. Function: IPY_GAMEGUI::%s" (operation)
    GR_WRONG_CLASS_2,   // "Function : %s;  current operation window  %s is not %s" (operation, subject, class)
    GR_NOT_FOUND_2,     // "Function : %s ; can't find window %s" (operation, name)
    GR_CHILD_ZERO,      // "Function : %s;   childMark = 0" (operation)
    GR_COUNT
};

// How an operation words the refusal of its mark: the family (GR_MARK_ZERO, GR_MARK_NULL
// or GR_INVALID_FORM) and, for GR_MARK_ZERO, the mark word.
struct GuiMarkText {
    GuiRefusal family;
    const char* word;
};

namespace GuiMark {
constexpr GuiMarkText formMark{GR_MARK_ZERO, "formMark"};
constexpr GuiMarkText FormMark{GR_MARK_ZERO, "FormMark"};
constexpr GuiMarkText wndMark{GR_MARK_ZERO, "wndMark"};
constexpr GuiMarkText Wndmark{GR_MARK_ZERO, "Wndmark"};
constexpr GuiMarkText WndMark{GR_MARK_ZERO, "WndMark"};
constexpr GuiMarkText frmMark{GR_MARK_ZERO, "frmMark"};
constexpr GuiMarkText nWndMark{GR_MARK_ZERO, "nWndMark"};
constexpr GuiMarkText editMark{GR_MARK_ZERO, "editMark"};
constexpr GuiMarkText pyBtnMark{GR_MARK_ZERO, "pyBtnMark"};
constexpr GuiMarkText Null{GR_MARK_NULL, ""};
constexpr GuiMarkText InvalidForm{GR_INVALID_FORM, ""};
}  // namespace GuiMark

namespace GuiRefusals {

// The format of one refusal.
const char* Text(GuiRefusal which);

void TraceMark(const char* op, const GuiMarkText& how);
// `subject` is the mark in decimal, a child name, or empty, as the operation words it.
void TraceWrongClass(const char* op, const char* subject, const char* className, GuiRefusal which = GR_WRONG_CLASS);
void TraceNotFound(const char* op, const char* name, GuiRefusal which = GR_NOT_FOUND);
// A refusal whose only argument is the operation (GR_CHILD_ZERO).
void TraceOp(const char* op, GuiRefusal which);

// The live window of the mark; null, with the operation's mark text traced, otherwise.
XWindow* Window(intptr_t mark, const char* op, const GuiMarkText& how);

// The direct child of `parent` named `name`; null, with the not-found text traced, otherwise.
XWindow* Child(XWindow* parent, const char* name, const char* op, GuiRefusal which = GR_NOT_FOUND);

// `window` as class T (a subclass passes); null, with the class text `which` traced, otherwise.
template <class T>
T* As(XWindow* window, const char* op, const char* className, const char* subject,
      GuiRefusal which = GR_WRONG_CLASS);

// The live window of the mark as class T (a subclass passes). A window of another class
// traces the class text with `subject` (null: the mark in decimal) and answers null.
template <class T>
T* WindowAs(intptr_t mark, const char* op, const GuiMarkText& how, const char* className,
            const char* subject = nullptr);

}  // namespace GuiRefusals

template <class T>
T* GuiRefusals::WindowAs(intptr_t mark, const char* op, const GuiMarkText& how, const char* className,
                         const char* subject) {
    XWindow* window = Window(mark, op, how);
    if (window == nullptr) return nullptr;
    const std::string decimal = subject ? std::string() : std::to_string(static_cast<long long>(mark));
    return As<T>(window, op, className, subject ? subject : decimal.c_str());
}

template <class T>
T* GuiRefusals::As(XWindow* window, const char* op, const char* className, const char* subject,
                   GuiRefusal which) {
    if (window == nullptr) return nullptr;
    T* typed = dynamic_cast<T*>(window);
    if (typed == nullptr) TraceWrongClass(op, subject, className, which);
    return typed;
}
