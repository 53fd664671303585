/*
 * Checks a money control made of three fields and an input box made of one edit, by building both
 * from short script texts, typing into them and reading back what they show. The money tests
 * convert one amount to three fields and back, including amounts that do not fit. The input box
 * tests hand the box a context, which sets the prompt, the typing rules and the callback, and then
 * call the OK and Cancel handlers directly. Calls that are turned down are checked through the
 * fixture's trace log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SrcClient/WndSys/EditTestSupport.h"
#include "XHtmlControl.h"
#include "XInputBox.h"
#include "XLine.h"
#include "XMoneyEdit.h"
#include "script/IResScript.h"

namespace {

// The keys go inside the Price block ahead of its children, so each one must end with a newline.
// The child edits get ids 0, 1, 2 and lefts 0, 60, 120; edits must not exceed 3, the size of the
// name table.
std::string MoneyForm(const std::string& keys, int edits) {
    std::string s = "Object Shop:window = 10\n{\nrect = 0,0,300,200\nObject Price:MoneyEdit = 5\n{\n"
                    "erect = 10,10,200,20\n" + keys;
    const char* names[] = {"Gold", "Silver", "Copper"};
    for (int i = 0; i < edits; ++i)
        s += "Object " + std::string(names[i]) + ":edit = " + std::to_string(i) + "\n{\nerect = " +
             std::to_string(i * 60) + ",0,50,20\n}\n";
    return s + "}\n}\n";
}

class MoneyEditTest : public ::testing::Test, public EditFixture {
protected:
    // Gives null both when the form fails to load and when window 5 is not a money edit. The next
    // Load replaces the form held here, so do not use a pointer from an earlier call after it.
    XMoneyEdit* Load(const std::string& keys = "", int edits = 3) {
        form = sys.Load("Data\\Forms\\Shop.scp", MoneyForm(keys, edits));
        return form ? dynamic_cast<XMoneyEdit*>(form->FindWindowByID(5)) : nullptr;
    }
    std::vector<std::string> Fields(XMoneyEdit* m) {
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i) out.push_back(m->GetField(i)->GetWindowTextX());
        return out;
    }
    void SetFields(XMoneyEdit* m, const char* a, const char* b, const char* c) {
        m->GetField(0)->SetWindowTextX(a);
        m->GetField(1)->SetWindowTextX(b);
        m->GetField(2)->SetWindowTextX(c);
    }
    XWindowPtr form;
};

}  // namespace

TEST_F(MoneyEditTest, SplitsAnAmountIntoThreeDigitFields) {
    XMoneyEdit* m = Load();
    ASSERT_TRUE(m);
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Fields(m));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m->GetField(i)->IsDigitOnly());
    // The field back is what GetMoney returns after the split. For 1234567 the first field is
    // 1234567 / 10000 = 123, the next two digits give 45 and the last two 67.
    struct Case {
        long money;
        std::vector<std::string> fields;
        long back;
    };
    const Case cases[] = {
        {1234567, {"123", "45", "67"}, 1234567},
        {0, {"0", "0", "0"}, 0},
        {99, {"0", "0", "99"}, 99},
        {2147483647, {"214748", "36", "47"}, 2147483647},
        // Negative parts are refused by the digit-only fields, which keep "0".
        {-12345, {"0", "0", "0"}, 0},
    };
    // One control serves every case in turn, so the negative case starts from 214748, 36, 47; its
    // zeros show that the old text does not stay.
    for (const Case& c : cases) {
        m->SetMoney(c.money);
        EXPECT_EQ(c.fields, Fields(m)) << c.money;
        EXPECT_EQ(c.back, m->GetMoney()) << c.money;
    }
}

TEST_F(MoneyEditTest, TotalsAreClampedToTheLargest32BitAmount) {
    XMoneyEdit* m = Load();
    ASSERT_TRUE(m);
    SetFields(m, "1", "250", "3");  // the middle field is not limited to two digits
    // 1 * 10000 + 250 * 100 + 3 = 35003, so the excess in the middle field still counts.
    EXPECT_EQ(35003, m->GetMoney());
    SetFields(m, "", "", "7");
    EXPECT_EQ(7, m->GetMoney());

    SetFields(m, "300000", "0", "0");  // 3000000000 does not fit: not its low 32 bits
    EXPECT_EQ(2147483647, m->GetMoney());
    // This call brings the fields in line with the clamped total: the 300000 in the first one
    // becomes 214748.
    m->OnMoneyChanged(0);
    EXPECT_EQ((std::vector<std::string>{"214748", "36", "47"}), Fields(m));
    EXPECT_EQ(2147483647, m->GetMoney());

    // Any number of digits, without overflow.
    SetFields(m, std::string(200, '9').c_str(), std::string(200, '9').c_str(), "1");
    EXPECT_EQ(2147483647, m->GetMoney());
    m->OnMoneyChanged(0);
    EXPECT_EQ(2147483647, m->GetMoney());

    SetFields(m, "214748", "36", "47");
    m->OnMoneyChanged(0);  // within range: nothing is rewritten
    EXPECT_EQ((std::vector<std::string>{"214748", "36", "47"}), Fields(m));
}

TEST_F(MoneyEditTest, ReadOnlyFieldsTakeNoTypingAndAMissingFieldFailsTheForm) {
    XMoneyEdit* m = Load("readonly = 1\n");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsReadOnly());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, m->GetField(i)->OnChar('5'));
        EXPECT_STREQ("", m->GetField(i)->GetWindowTextX());
    }
    m->SetReadOnly(false);
    // Lifting read-only opens the fields again, but the digit-only rule still holds, so the letter
    // is dropped.
    Type(*m->GetField(1), u"4a2");
    EXPECT_STREQ("42", m->GetField(1)->GetWindowTextX());

    EXPECT_FALSE(Load("", 2));
    EXPECT_TRUE(sys.trace.HasAnyLevel("Price"));
}

namespace {

// Blocks are fetched by position as well as by id, and here the two agree: Prompt 0, Ok 1, Cancel
// 2, Text 3. Reordering them would break the lookup of Text by index 3.
const char* const kAskForm =
    "Object Ask:window = 20\n{\nrect = 100,100,300,200\n"
    "Object Prompt:label = 0\n{\nerect = 10,10,180,20\n}\n"
    "Object Ok:button = 1\n{\nerect = 10,70,80,20\n}\n"
    "Object Cancel:button = 2\n{\nerect = 100,70,80,20\n}\n"
    "Object Text:edit = 3\n{\nerect = 10,40,180,20\n}\n}\n";

class InputBoxTest : public ::testing::Test, public EditFixture {
protected:
    void SetUp() override {
        sys.provider.scripts.files["Data\\Forms\\Ask.scp"] = kAskForm;
        script = sys.provider.scripts.LoadResScript("Data\\Forms\\Ask.scp", false, false, false, false);
        ASSERT_TRUE(script);
        box.reset(new XInputBox("Ask"));
        ASSERT_TRUE(box->Create(WndSystem::GetInstance(), sys.desktop,
                                script->GetResObjectRoot()->GetSubObjectByIndex(0, false), 20));
    }
    int Traces(const std::string& text) {
        int n = 0;
        for (const std::string& t : sys.trace.Texts()) n += t.find(text) != std::string::npos;
        return n;
    }
    boost::shared_ptr<IResScript> script;
    boost::shared_ptr<XInputBox> box;
};

}  // namespace

TEST_F(InputBoxTest, AContextFillsThePromptAndTheEditAndShowsTheBox) {
    EXPECT_FALSE(box->IsVisible());
    ASSERT_TRUE(box->GetEdit());
    ASSERT_TRUE(box->GetPrompt());
    EXPECT_TRUE(box->GetPart(1) && box->GetPart(2));

    box->SetContext(XInputBoxContext());  // by default: six bytes of anything
    EXPECT_TRUE(box->IsVisible());
    Type(*box->GetEdit(), u"ab1-cdefgh");
    EXPECT_STREQ("ab1-cd", box->GetEdit()->GetWindowTextX());

    XInputBoxContext c;
    c.prompt = "How many?";
    c.digitOnly = true;
    c.maxLen = 3;
    c.initText = "12";
    box->SetContext(c);
    EXPECT_STREQ("How many?", box->GetPrompt()->GetWindowTextX());
    EXPECT_STREQ("12", box->GetEdit()->GetWindowTextX());
    // The x fails the digit rule, 3 takes the third and last place, and 4 is over the limit.
    Type(*box->GetEdit(), u"x34");
    EXPECT_STREQ("123", box->GetEdit()->GetWindowTextX());

    box->SetMaxLen(5);
    box->SetDigitOnly(false);
    Type(*box->GetEdit(), u"ab");
    EXPECT_STREQ("123ab", box->GetEdit()->GetWindowTextX());
}

TEST_F(InputBoxTest, OkAndCancelActOnlyWithACallback) {
    XInputBoxContext c;
    box->SetContext(c);
    box->_OnOK();
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(1, Traces("XInputBox::_OnOK() -> (m_cxt == NULL || m_cxt.pCallBack == NULL)"));

    int callback = 0;
    c.pCallBack = &callback;
    box->SetContext(c);
    box->_OnOK();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(&callback, box->GetContext().pCallBack);  // OK keeps the callback

    box->SetContext(c);
    box->_OnCancel();
    EXPECT_FALSE(box->IsVisible());
    EXPECT_EQ(nullptr, box->GetContext().pCallBack);
    box->_OnCancel();  // the second Cancel only writes its line
    // The count covers both Cancel calls, so 1 also shows that the first, which still had its
    // callback, wrote no such line.
    EXPECT_EQ(1, Traces("XInputBox::_OnCancel() -> (m_cxt == NULL || m_cxt.pCallBack == NULL)"));
    EXPECT_FALSE(box->Create(WndSystem::GetInstance(), nullptr, nullptr, 21));
}

TEST_F(InputBoxTest, ARichTextInputItemMakesItsEditAndPassesItsSettings) {
    XHtmlControl* html = new XHtmlControl();
    XWindowPtr hold(html);
    html->Create(sys.desktop, 30);
    // Index 3 is the Text block. Its erect asks for 180 by 20, yet the edit is expected to be 100
    // by 23, so the size does not come from the script.
    IResObject* desc = script->GetResObjectRoot()->GetSubObjectByIndex(0, false)->GetSubObjectByIndex(3, false);
    XItemInput* item = new XItemInput();
    ASSERT_TRUE(item->Create(html, desc, "answer"));
    XEdit* edit = dynamic_cast<XEdit*>(item->GetEdit());
    ASSERT_TRUE(edit);
    EXPECT_EQ(html, edit->GetParent());
    EXPECT_EQ("0,0,100,23", RectText(edit->GetWindowXRect()));
    item->SetMaxLen(4);
    item->SetDigitOnly(true);
    Type(*edit, u"1a2345");
    EXPECT_STREQ("1234", item->GetText());
    item->Emit();
    EXPECT_EQ(edit, sys.desktop->GetFocusWindow());
    // Release takes the edit out of the control, so neither item nor edit may be used after it.
    item->Release();
    EXPECT_TRUE(html->GetChildWindowList().empty());
}
