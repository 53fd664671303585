/*
 * Exercises the shared keyword filter: masking words in text, judging names and code units, and
 * reporting a failed load. The fixture writes a word table and a name table, then loads both
 * through a fake script manager, so each test begins with a freshly loaded filter. The filter
 * comes from GetInstance rather than the fixture, hence the reload in SetUp.
 */
#include <string>

#include "KeywordFilter.h"
#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/language/FakeScriptManager.h"

class KeywordFilterTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // The first two rows are heading and comment; only the three rows after them come back
        // from GetWords.
        WriteFile(writable + "kw.txt", "word\ncomment row\nbad\n\xE5\x9D\x8F\nbadge\n");
        WriteFile(writable + "names.txt", "word\ncomment\nbob\n");
        ASSERT_TRUE(filter->Create("kw.txt", "names.txt", &manager));
    }
    KeywordFilter* filter = KeywordFilter::GetInstance();
    FakeScriptManager manager;
};

TEST_F(KeywordFilterTest, MasksListedWordsInPlace) {
    EXPECT_EQ((std::vector<std::string>{"bad", "\xE5\x9D\x8F", "badge"}), filter->GetWords());
    std::string text = "a bad badge";
    EXPECT_TRUE(filter->Filter(text));
    // At one position the shorter word wins: "bad" inside "badge" is masked, which leaves "ge".
    EXPECT_EQ("a *** ***ge", text);
    text = "\xE5\x9D\x8F!";  // a three-byte character becomes three stars
    EXPECT_TRUE(filter->Filter(text));
    EXPECT_EQ("***!", text);
    text = "fine bob";  // the second table is consulted by nothing
    EXPECT_FALSE(filter->Filter(text));
    EXPECT_EQ("fine bob", text);
    EXPECT_FALSE(filter->IsLegalString("so bad"));
    EXPECT_TRUE(filter->IsLegalString("so good"));
}

TEST_F(KeywordFilterTest, NamesNeedAllowedCharactersAndNoWord) {
    struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"\xE5\xBC\xA0\xE4\xB8\x89" "abc12", true},  // CJK, letters and digits
        {"\xE3\x81\x82\xE3\x82\xA2", true},          // hiragana and katakana
        {"a b", false},
        {"a_b", false},
        {"abad", false},
        {"ab\xFF", false},  // not UTF-8
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.valid, filter->IsValidName(std::string(c.name))) << c.name;
    // An empty std::string passes above, yet a default-constructed WString is refused.
    EXPECT_FALSE(filter->IsValidName(WString()));

    // Values sit on both sides of a range edge, such as 0x9FA5 in and 0x9FA6 out, to catch an
    // off-by-one bound.
    struct {
        long unit;
        bool allowed;
    } units[] = {{0x4E00, true}, {0x9FA5, true}, {0x9FA6, false}, {0x3040, false}, {0x3041, true},
                 {0x302F, true}, {0xFFDC, true}, {0xFFDD, false}, {'z', true},     {'-', false}};
    for (const auto& u : units) EXPECT_EQ(u.allowed, KeywordFilter::IsPrintableCharacter(u.unit)) << u.unit;
}

TEST_F(KeywordFilterTest, CreateFailsWhenATableFails) {
    // Only the second table fails, so the words of the first are still loaded.
    manager.fail.insert("names.txt");
    EXPECT_FALSE(filter->Create("kw.txt", "names.txt", &manager));
    EXPECT_EQ(3u, filter->GetWords().size());  // what loaded stays in use
    EXPECT_FALSE(filter->Create("kw.txt", "names.txt", nullptr));
}
