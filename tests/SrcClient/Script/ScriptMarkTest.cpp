#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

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
    EXPECT_GT(mark, intptr_t(INT32_MAX));  // full pointer width
    EXPECT_EQ(LookupMarkAs<View>(mark, "View"), view);
    EXPECT_EQ(LookupMark(mark, "Base"), nullptr);                  // another kind
    EXPECT_EQ(LookupMark(MakeMark(static_cast<Base*>(item.get())), "View"), nullptr);  // not the handed-out pointer
    EXPECT_EQ(LookupMark(reinterpret_cast<intptr_t>(view), "View"), nullptr);  // the address is no mark
    EXPECT_EQ(LookupMark(0, "View"), nullptr);
    EXPECT_EQ(LookupMark(-1, "View"), nullptr);
    EXPECT_EQ(MakeMark(nullptr), 0);

    RegisterMark(view, "Effect");  // a second kind for the same object
    EXPECT_EQ(MakeMark(view), mark);
    EXPECT_EQ(LookupMark(mark, "Effect"), view);
    item.reset();
    EXPECT_EQ(LookupMark(mark, "View"), nullptr);  // stale
    EXPECT_EQ(LookupMark(mark, "Effect"), nullptr);
}

// A new object of the same kind at the freed address gets a mark of its own; the old
// mark stays dead for good.
TEST(ScriptMarkTest, StaleMarkNeverNamesTheNextObjectAtTheSameAddress) {
    alignas(Item) unsigned char storage[sizeof(Item)];
    Item* first = new (storage) Item;
    const intptr_t old = MakeMark(static_cast<View*>(first));
    first->~Item();
    for (int round = 0; round < 3; ++round) {
        Item* next = new (storage) Item;  // the very same address
        View* view = next;
        const intptr_t fresh = MakeMark(view);
        EXPECT_NE(fresh, old);
        EXPECT_EQ(LookupMark(old, "View"), nullptr) << "round " << round;
        EXPECT_EQ(LookupMarkAs<View>(fresh, "View"), view);
        next->~Item();
        EXPECT_EQ(LookupMark(fresh, "View"), nullptr);
    }
}

// Many objects registered and unregistered in turn: each live one is found under its own
// kinds, however many kinds there are, and no mark of a gone one ever comes back.
TEST(ScriptMarkTest, ManyObjectsAndKindsKeepTheirOwnMarks) {
    std::vector<std::string> kinds;
    for (int k = 0; k < 80; ++k) kinds.push_back("Kind" + std::to_string(k));  // past any small bit set
    std::vector<std::unique_ptr<int>> objects;
    std::vector<intptr_t> gone;
    for (int round = 0; round < 3; ++round) {
        objects.clear();
        for (int i = 0; i < 50; ++i) {
            objects.push_back(std::make_unique<int>(i));
            RegisterMark(objects.back().get(), kinds[size_t((i * 7 + round) % 80)].c_str());
            RegisterMark(objects.back().get(), kinds[size_t((i * 7 + round + 70) % 80)].c_str());
        }
        for (intptr_t m : gone)
            for (const std::string& k : kinds) ASSERT_EQ(LookupMark(m, k.c_str()), nullptr) << "round " << round;
        for (int i = 0; i < 50; ++i) {
            const intptr_t m = MakeMark(objects[size_t(i)].get());
            for (int k = 0; k < 80; ++k) {
                const bool own = k == (i * 7 + round) % 80 || k == (i * 7 + round + 70) % 80;
                EXPECT_EQ(LookupMark(m, kinds[size_t(k)].c_str()), own ? objects[size_t(i)].get() : nullptr)
                    << "object " << i << " kind " << k;
            }
            EXPECT_EQ(LookupMark(m, "Unknown"), nullptr);
            gone.push_back(m);
        }
        for (auto& o : objects) UnregisterMark(o.get());
    }
}

// Thousands of neighbouring addresses come and go in a scrambled order, the registry growing
// past several sizes meanwhile: at every step each live address answers the mark it was
// given, and every address that went answers only itself.
TEST(ScriptMarkTest, NeighbouringAddressesComingAndGoingInAnyOrderKeepTheirMarks) {
    constexpr size_t kCount = 5000;
    std::vector<char> block(kCount * 8);
    auto at = [&](size_t i) { return static_cast<const void*>(&block[i * 8]); };
    std::vector<intptr_t> marks(kCount, 0);
    auto check = [&](size_t upTo) {
        for (size_t i = 0; i < upTo; ++i) {
            const intptr_t now = MakeMark(at(i));
            if (marks[i] == 0) {
                ASSERT_EQ(now, reinterpret_cast<intptr_t>(at(i))) << i;
            } else {
                ASSERT_EQ(now, marks[i]) << i;
                ASSERT_EQ(LookupMark(now, "Cell"), at(i)) << i;
            }
        }
    };
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    for (size_t i = 0; i < kCount; ++i) {
        RegisterMark(at(i), "Cell");
        marks[i] = MakeMark(at(i));
        if (i % 3 == 2) {  // one of the earlier ones goes
            const size_t gone = size_t(next() >> 8) % (i + 1);
            if (marks[gone] != 0) {
                UnregisterMark(at(gone));
                EXPECT_EQ(LookupMark(marks[gone], "Cell"), nullptr);
                marks[gone] = 0;
            }
        }
        if (i % 997 == 0) check(i + 1);
    }
    check(kCount);
    for (size_t k = 0; k < kCount; ++k) {  // the rest go in a scrambled order
        const size_t i = (k * 2654435761u) % kCount;
        UnregisterMark(at(i));
        marks[i] = 0;
        if (k % 1009 == 0) check(kCount);
    }
    check(kCount);
}

}  // namespace
