// The input receiver turns engine touches, keys and text into system events; no GL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputEventReceiver.h"
#include "SystemEvent.h"

namespace {

// Values copied out of an event, so the checks do not depend on how long the event lives. Fields
// that do not belong to the event's kind keep their defaults.
struct Recorded {
    int type;
    int touchId = 0;
    XPoint position;
    int keyCode = 0, param = 0;
    std::string text;
};

class RecordingHandler : public ISystemEventeHandler {
public:
    // The type alone decides the cast. Anything outside the touch range that is not text is read
    // as a key event, including the raw Windows message numbers, so a new event class needs its
    // own branch here.
    void OnSystemEvent(seSystemEvent* e) override {
        Recorded r;
        r.type = e->type;
        if (e->type >= SE_TOUCH_DOWN && e->type <= SE_TOUCH_CANCEL) {
            auto* m = static_cast<seMouseEvent*>(e);
            r.touchId = m->touchId;
            r.position = m->position;
        } else if (e->type == SE_TEXT_INPUT) {
            r.text = static_cast<seTextInputEvent*>(e)->text;
        } else {
            auto* k = static_cast<seKeyEvent*>(e);
            r.keyCode = k->keyCode;
            r.param = k->param;
        }
        events.push_back(r);
    }
    const char* getContentText() override { return content; }

    std::vector<Recorded> events;
    // A test sets this to null to check that the receiver still returns an empty string.
    const char* content = "abc";
};

class InputEventReceiverTest : public ::testing::Test {
protected:
    InputEventReceiver receiver;
    RecordingHandler handler;
};

TEST_F(InputEventReceiverTest, WithoutAHandlerEverythingIsDropped) {
    receiver.touchesBegan({{1, 2.0f, 3.0f}});
    receiver.keyBackClicked();
    receiver.insertText("x", 1);
    receiver.deleteBackward();
    // The touch is claimed even with no handler, so the return value does not tell whether an
    // event was delivered.
    EXPECT_TRUE(receiver.touchBegan({1, 2.0f, 3.0f}));
    EXPECT_STREQ("", receiver.getContentText());

    receiver.SetSystemEventHandler(&handler);
    // Setting null detaches the earlier handler, so the touch that follows must not reach it.
    receiver.SetSystemEventHandler(nullptr);
    receiver.touchesEnded({{1, 2.0f, 3.0f}});
    EXPECT_TRUE(handler.events.empty());
}

TEST_F(InputEventReceiverTest, TouchesBecomeOneEventEachInOrderWithTruncatedPositions) {
    receiver.SetSystemEventHandler(&handler);
    // The fractions show truncation rather than rounding: 12.9 becomes 12 and 40.99 becomes 40.
    const engine::TouchList three = {{7, 12.9f, 40.99f}, {8, 0.5f, 1.0f}, {9, 100.0f, 200.7f}};
    receiver.touchesBegan(three);
    receiver.touchesMoved({three[0]});
    receiver.touchesEnded({three[1]});
    receiver.touchesCancelled({three[2]});
    // The single-touch call also sends a down event, which is the seventh and last entry expected.
    EXPECT_TRUE(receiver.touchBegan(three[0]));

    struct Want {
        int type, id, x, y;
    };
    const Want want[] = {{16, 7, 12, 40}, {16, 8, 0, 1}, {16, 9, 100, 200}, {17, 7, 12, 40},
                         {18, 8, 0, 1},   {19, 9, 100, 200}, {16, 7, 12, 40}};
    // Stops the test on a count mismatch, since the loop indexes the expected table by the number
    // of events.
    ASSERT_EQ(sizeof want / sizeof want[0], handler.events.size());
    for (size_t i = 0; i < handler.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i].type, handler.events[i].type);
        EXPECT_EQ(want[i].id, handler.events[i].touchId);
        EXPECT_EQ(XPoint(want[i].x, want[i].y), handler.events[i].position);
    }
}

TEST_F(InputEventReceiverTest, KeysAndTextReachTheHandler) {
    receiver.SetSystemEventHandler(&handler);
    receiver.keyBackClicked();
    receiver.keyMenuClicked();
    // The first argument becomes the event type itself, and the other two arrive as key code and
    // parameter.
    receiver.windowsKeyClicked(70, 13, -2);
    // The length counts bytes: the accented letter takes two, so five letters need 6. The next
    // call shows that text beyond the length is cut, giving "ab".
    receiver.insertText("h\xc3\xa9llo", 6);
    receiver.insertText("abcdef", 2);
    receiver.deleteBackward();
    ASSERT_EQ(6u, handler.events.size());
    EXPECT_EQ(32, handler.events[0].type);
    EXPECT_EQ(0, handler.events[0].keyCode);
    EXPECT_EQ(0, handler.events[0].param);
    EXPECT_EQ(33, handler.events[1].type);
    EXPECT_EQ(70, handler.events[2].type);
    EXPECT_EQ(13, handler.events[2].keyCode);
    EXPECT_EQ(-2, handler.events[2].param);
    EXPECT_EQ(48, handler.events[3].type);
    EXPECT_EQ("h\xc3\xa9llo", handler.events[3].text);
    EXPECT_EQ("ab", handler.events[4].text);
    // Deleting arrives as text holding one backspace character. The recorder fills text for text
    // events only, so this also proves the kind of event.
    EXPECT_EQ(std::string(1, '\x08'), handler.events[5].text);

    EXPECT_STREQ("abc", receiver.getContentText());
    handler.content = nullptr;
    EXPECT_STREQ("", receiver.getContentText());
    EXPECT_TRUE(receiver.canAttachWithIME());
    EXPECT_TRUE(receiver.canDetachWithIME());
}

TEST_F(InputEventReceiverTest, BadTextIsRefused) {
    receiver.SetSystemEventHandler(&handler);
    // A null pointer and a negative length are each dropped without sending an event.
    receiver.insertText(nullptr, 3);
    receiver.insertText("abc", -1);
    EXPECT_TRUE(handler.events.empty());
}

}  // namespace
