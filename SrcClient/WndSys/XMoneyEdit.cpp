/*
 * Splits an amount across three digit-only edits and adds it up again from their texts on each
 * read. Sums are 64-bit and are held to the 32-bit range only when handed out or written back.
 * Reading and read-only switching skip an edit that was not found.
 */
#include "XMoneyEdit.h"

#include <algorithm>
#include <climits>

#include "WndSystem.h"
#include "XEdit.h"
#include "XWinUtil.h"
#include "script/IResScript.h"

namespace {

// The decimal number at the start of a text; 0 for none. Held below 10^12, which keeps
// the total far from overflow and still well above the 32-bit range.
int64_t LeadingNumber(const char* text) {
    const int64_t cap = 1000000000000LL;
    if (!text) return 0;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t v = 0;
    // Capping after each digit keeps v * 10 + 9 near 10^13, so no length of text can overflow. The
    // scan stops at the first other character: "12ab" gives 12.
    for (; *text >= '0' && *text <= '9'; ++text) v = std::min(cap, v * 10 + (*text - '0'));
    return negative ? -v : v;
}

}  // namespace

bool XMoneyEdit::Create(XWindow* parent, IResObject* obj, int id) {
    if (!parent || !obj) return false;
    if (!XControl::Create(parent, obj, id)) return false;
    WndSystem* system = WndSystem::GetInstance();
    const int count = obj->GetSubObjectCount();
    for (int i = 0; i < count; ++i)
        if (IResObject* sub = obj->GetSubObjectByIndex(i, false))
            system->CreateXWindow(this, sub, std::string(), nullptr, false);
    for (int i = 0; i < 3; ++i) m_fields[i] = dynamic_cast<XEdit*>(WndSystem::GetCompositeChild(this, i));
    for (XEdit* f : m_fields)
        if (!f) return false;
    for (XEdit* f : m_fields) {
        f->SetDigitOnly(true);
        f->SetWindowTextX("");
        f->SetVisible(true);
    }
    // m_readOnly may have been set before the edits existed, so it is handed on to them here.
    SetReadOnly(m_readOnly);
    return true;
}

bool XMoneyEdit::RefreshConfig(IResObject* obj) {
    if (!XControl::RefreshConfig(obj)) return false;
    long v = 0;
    obj->GetPropertyLong("readonly", v, 0);
    // Only the flag is kept here; the edits get it from SetReadOnly, which Create calls last.
    m_readOnly = v != 0;
    return true;
}

void XMoneyEdit::SetReadOnly(bool on) {
    m_readOnly = on;
    for (XEdit* f : m_fields)
        if (f) f->SetReadOnly(on);
}

void XMoneyEdit::SetMoney(long money) {
    money = std::clamp<long>(money, INT32_MIN, INT32_MAX);  // an amount is 32 bits wide
    // 1234567 becomes 123, 45 and 67.
    const long parts[3] = {money / 10000, (money / 100) % 100, money % 100};
    for (XEdit* f : m_fields) XWinUtil::SetWindowTextX(f, "%d", 0);
    // The fields take digits only: a negative part is refused there and stays "0".
    for (int i = 0; i < 3; ++i) XWinUtil::SetWindowTextX(m_fields[i], "%d", int(parts[i]));
}

int64_t XMoneyEdit::GetTotal() {
    int64_t total = 0;
    const int64_t scale[3] = {10000, 100, 1};
    for (int i = 0; i < 3; ++i)
        if (m_fields[i]) total += LeadingNumber(m_fields[i]->GetWindowTextX()) * scale[i];
    return total;
}

long XMoneyEdit::GetMoney() {
    const int64_t total = GetTotal();
    if (total > INT32_MAX) return INT32_MAX;
    if (total < INT32_MIN) return INT32_MIN;
    return long(total);
}

void XMoneyEdit::OnMoneyChanged(unsigned long) {
    // The rewrite gives 214748, 36 and 47, which sum to exactly the limit. As SetMoney zeroes the
    // fields first, no total on the way exceeds it either, so a nested change notice would not
    // rewrite again.
    if (GetTotal() > INT32_MAX) SetMoney(INT32_MAX);
}
