/*
 * Tests a list pair that lets producers push into one list while a consumer works on the other.
 * Push adds to the in list and returns its new length; Switch exchanges the two lists, and OutList
 * is then read and cleared by the consumer.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TSwitchList.h"

namespace {

TEST(SwitchList, PushCountsFromOneAfterASwitch) {
    TSwitchList<int> l;
    EXPECT_EQ(l.Push(1), 1);
    EXPECT_EQ(l.Push(2), 2);
    l.Switch();
    EXPECT_EQ(l.GetOutListCount(), 2u);
    EXPECT_EQ(l.Push(3), 1);
}

// Switch does not empty anything: an out list that was not cleared becomes the in list again, and
// new items are added behind its leftovers.
TEST(SwitchList, LeftoversOfTheOutListComeFirstAfterTheNextSwitch) {
    TSwitchList<int> l;
    l.Push(1);
    l.Switch();    // out: 1
    l.Push(2);     // in: 2
    l.Switch();    // out: 2, in: 1 (not drained)
    l.OutList().clear();
    l.Push(3);     // in: 1 3
    l.Switch();
    std::vector<int> got(l.OutList().begin(), l.OutList().end());
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
}

TEST(SwitchList, SeveralProducersLoseNothingAndKeepTheirOrder) {
    TSwitchList<std::pair<int, int>> l;
    const int kProducers = 4, kEach = 5000;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&l, p] {
            for (int i = 0; i < kEach; ++i) l.Push({p, i});
        });
    // Holds the number expected next from each producer. Items of different producers may mix, but
    // those of one must arrive as 0, 1, 2 and so on.
    std::vector<int> next(kProducers, 0);
    int total = 0;
    auto drain = [&] {
        l.Switch();
        for (auto& v : l.OutList()) {
            ASSERT_EQ(v.second, next[v.first]);
            ++next[v.first];
            ++total;
        }
        l.OutList().clear();
    };
    while (total < kProducers * kEach / 2) drain();
    for (auto& t : producers) t.join();
    drain();
    // Works on lists already emptied, so it must add nothing to the 20000 items.
    drain();
    EXPECT_EQ(total, kProducers * kEach);
}

}  // namespace
