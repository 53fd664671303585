#pragma once
// An amount of money entered and shown as three digit-only edits side by side: the
// amount / 10000, (amount / 100) % 100 and amount % 100. The amount is not stored; it is
// read back from the three texts.
#include <cstdint>

#include "XControl.h"

class XEdit;

class XMoneyEdit : public XControl {
public:
    XMoneyEdit() : XControl() {}
    ~XMoneyEdit() override {}

    using XWindow::Create;
    // False when a part (the first three sub-objects, else IDs 0 to 2) is not an edit.
    bool Create(XWindow* parent, IResObject* obj, int id) override;
    bool RefreshConfig(IResObject* obj) override;

    void SetMoney(long money);
    // The total within the 32-bit range: 2147483647 for any larger total.
    long GetMoney();
    // Rewrites the fields as 2147483647 when their total is larger.
    void OnMoneyChanged(unsigned long);
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }
    XEdit* GetField(int i) const { return i >= 0 && i < 3 ? m_fields[i] : nullptr; }

private:
    // field 1 x 10000 + field 2 x 100 + field 3, each the number its text starts with.
    int64_t GetTotal();

    bool m_readOnly = false;
    XEdit* m_fields[3] = {nullptr, nullptr, nullptr};
};
