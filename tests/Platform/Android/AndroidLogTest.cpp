/*
 * Checks that log entries are collected only while capture is switched on, keep their priority and
 * tag, and stay readable after it is switched off until they are cleared.
 */
#include <gtest/gtest.h>

#include "Android/AndroidLog.h"

namespace {

TEST(AndroidLog, CapturesEntriesOnlyWhileSwitchedOn) {
    AndroidLogWrite(ALOG_INFO, "brisk", "before");
    AndroidLogSetCapture(true);
    AndroidLogPrint(ALOG_DEBUG, "brisk", "screen %dx%d %.1f", 800, 480, 1.5);
    // The percent sign and the newline must come back unchanged, since a plain write takes no
    // format.
    AndroidLogWrite(ALOG_ERROR, "tessel", "100% literal\n");
    AndroidLogSetCapture(false);
    AndroidLogWrite(ALOG_INFO, "brisk", "after");

    const auto entries = AndroidLogCaptured();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].prio, ALOG_DEBUG);
    EXPECT_EQ(entries[0].tag, "brisk");
    EXPECT_EQ(entries[0].text, "screen 800x480 1.5");
    EXPECT_EQ(entries[1].prio, ALOG_ERROR);
    EXPECT_EQ(entries[1].tag, "tessel");
    EXPECT_EQ(entries[1].text, "100% literal\n");
    AndroidLogClearCapture();
    EXPECT_TRUE(AndroidLogCaptured().empty());
}

}  // namespace
