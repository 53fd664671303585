#include <gtest/gtest.h>

#include <memory>

#include "ScriptMark.h"

namespace {

struct Base {
    virtual ~Base() = default;
    int a = 0;
};
struct View {
    virtual ~View() = default;
    int b = 0;
};
struct Item : Base, View {
    Item() { RegisterMark(static_cast<View*>(this), "View"); }
    ~Item() override { UnregisterMark(static_cast<View*>(this)); }
};

TEST(ScriptMarkTest, LiveStaleWrongKindAndZero) {
    auto item = std::make_unique<Item>();
    View* view = item.get();
    const intptr_t mark = MakeMark(view);
    EXPECT_EQ(static_cast<uintptr_t>(mark), reinterpret_cast<uintptr_t>(view));  // full pointer width
    EXPECT_EQ(LookupMarkAs<View>(mark, "View"), view);
    EXPECT_EQ(LookupMark(mark, "Base"), nullptr);                  // another kind
    EXPECT_EQ(LookupMark(MakeMark(static_cast<Base*>(item.get())), "View"), nullptr);  // not the handed-out pointer
    EXPECT_EQ(LookupMark(mark + 1, "View"), nullptr);              // unknown
    EXPECT_EQ(LookupMark(0, "View"), nullptr);
    EXPECT_EQ(MakeMark(nullptr), 0);

    RegisterMark(view, "Effect");  // a second kind for the same object
    EXPECT_EQ(LookupMark(mark, "Effect"), view);
    item.reset();
    EXPECT_EQ(LookupMark(mark, "View"), nullptr);  // stale
    EXPECT_EQ(LookupMark(mark, "Effect"), nullptr);
}

}  // namespace
