/*
 * Checks that GlobalConfig keeps typed values of its own, answers an unknown key with an empty
 * Variant, and lets a later set replace value and type.
 */
#include <gtest/gtest.h>

#include <string>

#include "GlobalConfig.h"

TEST(GlobalConfig, StoresCopiesOfTypedValues) {
    GlobalConfig config;
    EXPECT_EQ(Variant::enType_EMPTY, config.GetProperty("none").GetType());

    // 2 to the 40th is 1099511627776, so a cut to 32 bits would show.
    config.SetProperty("big", 1LL << 40);
    const Variant big = config.GetProperty("big");
    EXPECT_EQ(Variant::enType_INT64, big.GetType());
    EXPECT_EQ("1099511627776", big.ToString());

    std::string text = "hello";
    config.SetProperty("name", text);
    // Changing the source afterwards proves that the stored text is a copy.
    text = "changed";
    EXPECT_EQ(Variant::enType_String, config.GetProperty("name").GetType());
    EXPECT_EQ("hello", config.GetProperty("name").GetString());

    Variant small;
    small.SetInt32(7);
    config.SetProperty("big", small);  // replaces the earlier value and type
    EXPECT_EQ(Variant::enType_INT32, config.GetProperty("big").GetType());
}
