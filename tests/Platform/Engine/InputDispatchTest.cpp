/*
 * Drives the touch, keypad and input-method dispatchers with hand-made events and checks what
 * reaches the registered delegates. The delegates are small recorders that append their calls to
 * vectors of strings or bump a counter, and the tests compare these records, so a missing, extra
 * or misplaced call shows up as well as a wrong argument. A delegate has to be added before it is
 * served, and input-method text also needs one of them to be attached. A touch recorder can run a
 * hook in the middle of a dispatch, which is how changes to the delegate list during delivery are
 * tried.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/InputMethodDispatcher.h"
#include "Engine/KeypadDispatcher.h"
#include "Engine/TouchDispatcher.h"

namespace {

using engine::Touch;
using engine::TouchList;

// Writes every call it gets to a shared log, prefixed with its name.
struct TouchLog : engine::ITouchDelegate {
    // The log is borrowed, not owned. Several recorders share one vector, which is what makes the
    // order between delegates visible.
    TouchLog(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void touchesBegan(const TouchList& t) override { Note("began", t); }
    void touchesMoved(const TouchList& t) override { Note("moved", t); }
    void touchesEnded(const TouchList& t) override { Note("ended", t); }
    void touchesCancelled(const TouchList& t) override { Note("cancelled", t); }
    // Positions are multiplied by ten and cut to integers, so one decimal digit shows without
    // float formatting: id 1 at (3.5, 4) becomes "1@35,40".
    void Note(const char* phase, const TouchList& touches) {
        std::string line = m_name + " " + phase;
        for (const Touch& t : touches)
            line += " " + std::to_string(t.id) + "@" + std::to_string(int(t.x * 10)) + "," + std::to_string(int(t.y * 10));
        m_log->push_back(line);
        // Runs after the line is stored, so a delegate that removes itself here has still logged
        // the call.
        if (onCall) onCall();
    }
    std::string m_name;
    std::vector<std::string>* m_log;
    std::function<void()> onCall;
};

TEST(TouchDispatcher, DeliversEveryPhaseWithAllTouchesInOrderByPriority) {
    engine::TouchDispatcher dispatcher;
    std::vector<std::string> log;
    TouchLog late("late", &log), first("first", &log), second("second", &log);
    // Added first but with the largest number, so its last place in the log can only come from the
    // priority. The two with 0 keep the order in which they were added.
    EXPECT_TRUE(dispatcher.addStandardDelegate(&late, 5));
    EXPECT_TRUE(dispatcher.addStandardDelegate(&first, 0));
    EXPECT_TRUE(dispatcher.addStandardDelegate(&second, 0));
    EXPECT_FALSE(dispatcher.addStandardDelegate(&first, -1));  // already added
    EXPECT_FALSE(dispatcher.addStandardDelegate(nullptr, 0));

    // The ids come as 2, 0, 1 and must be logged that way: the touches are passed on as given, not
    // sorted by id.
    dispatcher.touchesBegan({{2, 12.9f, 40.9f}, {0, 1, 2}, {1, 3.5f, 4}});
    dispatcher.touchesMoved({{0, 1.5f, 2}});
    dispatcher.touchesEnded({{2, 13, 41}});
    dispatcher.touchesCancelled({{0, 1.5f, 2}, {1, 3.5f, 4}});
    dispatcher.touchesMoved({});  // nothing to deliver
    EXPECT_EQ(log, (std::vector<std::string>{
                       "first began 2@129,409 0@10,20 1@35,40", "second began 2@129,409 0@10,20 1@35,40",
                       "late began 2@129,409 0@10,20 1@35,40",  "first moved 0@15,20",
                       "second moved 0@15,20",                   "late moved 0@15,20",
                       "first ended 2@130,410",                  "second ended 2@130,410",
                       "late ended 2@130,410",                   "first cancelled 0@15,20 1@35,40",
                       "second cancelled 0@15,20 1@35,40",       "late cancelled 0@15,20 1@35,40",
                   }));

    log.clear();
    dispatcher.removeDelegate(&first);
    EXPECT_FALSE(dispatcher.hasDelegate(&first));
    dispatcher.touchesBegan({{0, 0, 0}});
    EXPECT_EQ(log, (std::vector<std::string>{"second began 0@0,0", "late began 0@0,0"}));
}

TEST(TouchDispatcher, DelegatesMayChangeTheListWhileBeingServed) {
    engine::TouchDispatcher dispatcher;
    std::vector<std::string> log;
    TouchLog a("a", &log), b("b", &log), c("c", &log), added("added", &log);
    dispatcher.addStandardDelegate(&a, 0);
    dispatcher.addStandardDelegate(&b, 0);
    dispatcher.addStandardDelegate(&c, 0);
    // a removes itself and c, and adds another: c is skipped, the new one waits.
    a.onCall = [&] {
        dispatcher.removeDelegate(&a);
        dispatcher.removeDelegate(&c);
        dispatcher.addStandardDelegate(&added, 0);
    };
    // c is still registered when this dispatch starts. A removal takes effect at once, an addition
    // only from the next dispatch, and afterwards the list holds b and then added.
    dispatcher.touchesBegan({{0, 0, 0}});
    EXPECT_EQ(log, (std::vector<std::string>{"a began 0@0,0", "b began 0@0,0"}));

    log.clear();
    // Removed and added again during one dispatch: a new registration, served next time.
    bool once = true;
    b.onCall = [&] {
        // Keeps the list change to a single run, should b be served again.
        if (!once) return;
        once = false;
        dispatcher.removeAllDelegates();
        dispatcher.addStandardDelegate(&added, 0);
    };
    // The list is b, added. b is served first and replaces the registration of added that was
    // still due, and the new one must not be served in its place.
    dispatcher.touchesEnded({{1, 0, 0}});
    EXPECT_EQ(log, (std::vector<std::string>{"b ended 1@0,0"}));
    log.clear();
    dispatcher.touchesEnded({{1, 0, 0}});
    EXPECT_EQ(log, (std::vector<std::string>{"added ended 1@0,0"}));
}

struct KeyLog : engine::IKeypadDelegate {
    explicit KeyLog(std::vector<std::string>* log) : m_log(log) {}
    void keyBackClicked() override { m_log->push_back("back"); }
    void keyMenuClicked() override { m_log->push_back("menu"); }
    // Written as decimal numbers, so a changed or swapped argument shows in the text.
    void windowsKeyClicked(int type, int key, int param) override {
        m_log->push_back("key " + std::to_string(type) + " " + std::to_string(key) + " " + std::to_string(param));
    }
    std::vector<std::string>* m_log;
};

TEST(KeypadDispatcher, EveryDelegateGetsBackMenuAndTheExtraKeyUnchanged) {
    engine::KeypadDispatcher dispatcher;
    std::vector<std::string> one, two;
    KeyLog a(&one), b(&two);
    EXPECT_TRUE(dispatcher.addDelegate(&a));
    EXPECT_TRUE(dispatcher.addDelegate(&b));
    // Were a registered twice, its log would hold each event twice and differ from the expected
    // three entries.
    EXPECT_FALSE(dispatcher.addDelegate(&a));
    dispatcher.keyBackClicked();
    dispatcher.keyMenuClicked();
    // A negative value and the largest 32-bit int show that the arguments are neither narrowed nor
    // checked against a range.
    dispatcher.windowsKeyClicked(77, -3, 0x7fffffff);
    const std::vector<std::string> expected{"back", "menu", "key 77 -3 2147483647"};
    EXPECT_EQ(one, expected);
    EXPECT_EQ(two, expected);

    dispatcher.removeDelegate(&a);
    dispatcher.keyBackClicked();
    EXPECT_EQ(one.size(), 3u);
    // The last entry was the extra key before, so "back" here proves that b got the new event.
    EXPECT_EQ(two.back(), "back");
}

// The two flags are the answers to the dispatcher's questions and can be changed between calls to
// make a delegate refuse.
struct TextLog : engine::IInputMethodDelegate {
    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    // Built from pointer and length, so a zero byte inside the text does not cut it short.
    void insertText(const char* text, int length) override { inserted.push_back(std::string(text, length)); }
    void deleteBackward() override { ++deletes; }
    const char* getContentText() override { return content; }
    bool canAttach = true;
    bool canDetach = true;
    const char* content = "being edited";
    std::vector<std::string> inserted;
    int deletes = 0;
};

TEST(InputMethodDispatcher, TextGoesToTheAttachedDelegateOnly) {
    engine::InputMethodDispatcher ime;
    TextLog edit, other;
    // Nothing attached: everything is dropped, the content text is empty.
    EXPECT_FALSE(ime.insertText("x", 1));
    EXPECT_FALSE(ime.deleteBackward());
    EXPECT_STREQ(ime.getContentText(), "");

    EXPECT_FALSE(ime.attachDelegateWithIME(&edit));  // not added yet
    ASSERT_TRUE(ime.addDelegate(&edit));
    ASSERT_TRUE(ime.addDelegate(&other));
    ASSERT_TRUE(ime.attachDelegateWithIME(&edit));
    EXPECT_EQ(ime.attachedDelegate(), &edit);

    // The first six bytes are a, zero, b and one three-byte UTF-8 character. The tail lies past
    // the given length and must not be delivered.
    const char bytes[] = "a\0b\xE4\xB8\xAD tail";
    EXPECT_TRUE(ime.insertText(bytes, 6));  // n bytes, an inner zero byte included
    EXPECT_TRUE(ime.insertText("", 0));     // empty: no call
    EXPECT_FALSE(ime.insertText(nullptr, 3));
    EXPECT_TRUE(ime.deleteBackward());
    EXPECT_STREQ(ime.getContentText(), "being edited");
    edit.content = nullptr;
    EXPECT_STREQ(ime.getContentText(), "");
    // One entry only, so the empty and the null insert did not reach the delegate. The length 6 is
    // needed, as the literal alone would end at its zero byte.
    EXPECT_EQ(edit.inserted, (std::vector<std::string>{std::string("a\0b\xE4\xB8\xAD", 6)}));
    EXPECT_EQ(edit.deletes, 1);
    EXPECT_TRUE(other.inserted.empty());
    EXPECT_EQ(other.deletes, 0);
}

TEST(InputMethodDispatcher, AttachAndDetachAskTheDelegates) {
    engine::InputMethodDispatcher ime;
    TextLog a, b;
    ime.addDelegate(&a);
    ime.addDelegate(&b);

    b.canAttach = false;
    // Refused by b itself, since nothing is attached yet that could hold on.
    EXPECT_FALSE(ime.attachDelegateWithIME(&b));
    ASSERT_TRUE(ime.attachDelegateWithIME(&a));
    b.canAttach = true;
    a.canDetach = false;
    EXPECT_FALSE(ime.attachDelegateWithIME(&b));  // a holds on
    EXPECT_FALSE(ime.detachDelegateWithIME(&a));
    a.canDetach = true;
    EXPECT_FALSE(ime.detachDelegateWithIME(&b));  // not the attached one
    // A switch needs both consents: a lets go and b accepts, with no separate detach call before
    // it.
    EXPECT_TRUE(ime.attachDelegateWithIME(&b));
    EXPECT_EQ(ime.attachedDelegate(), &b);
    EXPECT_TRUE(ime.detachDelegateWithIME(&b));
    EXPECT_EQ(ime.attachedDelegate(), nullptr);

    // Removing the attached delegate detaches it, so nothing reaches a delegate that went.
    ASSERT_TRUE(ime.attachDelegateWithIME(&a));
    ime.removeDelegate(&a);
    EXPECT_EQ(ime.attachedDelegate(), nullptr);
    EXPECT_FALSE(ime.insertText("x", 1));
    EXPECT_TRUE(a.inserted.empty());
}

}  // namespace
