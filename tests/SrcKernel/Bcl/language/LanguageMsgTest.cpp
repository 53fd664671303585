/*
 * Loads message tables from a language folder and looks texts up by key, directly and through
 * StringUtil::FormatString. Each test writes its own files, then calls LoadLanguage on the shared
 * instance, whose map is rebuilt by a load. The host type decides both the folder that is read and
 * what happens when a key occurs twice.
 */
#include <string>

#include "LanguageMsg.h"
#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "SrcKernel/Bcl/language/FakeScriptManager.h"
#include "StringUtil.h"

class LanguageMsgTest : public FileTest {
protected:
    const std::string kFolder = "Data/Configs/Common/Language/zh_cn/";
    LanguageMsg* msgs = LanguageMsg::GetInstance();
    FakeScriptManager manager;
};

TEST_F(LanguageMsgTest, LoadsEveryTxtOfTheFolderAndLooksUpKeys) {
    WriteFile(writable + kFolder + "a.txt", "key\ttext\n#\tcomment row\nhello\tHello %s\nbye\tBye\n");
    // The upper-case extension must match too, and the last row has an empty key on purpose.
    WriteFile(writable + kFolder + "B.TXT", "key\ttext\nbye\tSee you\n\tnameless\n");
    WriteFile(writable + kFolder + "c.csv", "key,text\nnot,read\n");
    ASSERT_TRUE(msgs->LoadLanguage(&manager, HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN));
    EXPECT_EQ(2u, manager.loaded.size());

    // A back-quote at either end is stripped before the lookup, so the four spellings reach one
    // entry.
    for (const char* k : {"hello", "`hello", "hello`", "`hello`"}) EXPECT_EQ("Hello %s", msgs->GetMsg(k)) << k;
    // An empty argument gives an empty text even though the table holds an entry under the empty
    // key.
    EXPECT_EQ("", msgs->GetMsg(""));
    EXPECT_EQ("", msgs->GetMsg("Hello"));           // keys are case-sensitive
    EXPECT_EQ("nameless", msgs->GetMsg("`"));       // one back-quote looks up the empty key
    EXPECT_EQ("comment row", msgs->GetMsg("#"));  // row 0 is read as well
    const std::string bye = msgs->GetMsg("bye");    // one of the two files replaced the other's text
    EXPECT_TRUE(bye == "Bye" || bye == "See you") << bye;

    // A format starting with a back-quote is first replaced by its message, here "Hello %s", and
    // then filled in.
    EXPECT_EQ("Hello Bob", StringUtil::FormatString("`hello", "Bob"));
    EXPECT_EQ("Hello Ann", StringUtil::FormatString("`hello`", "Ann"));
    EXPECT_EQ("plain 1", StringUtil::FormatString("plain %d", 1));

    // A new load starts from an empty map.
    boost::filesystem::remove_all(writable + kFolder);
    // The folder exists but holds no files; such a load still succeeds.
    boost::filesystem::create_directories(writable + kFolder);
    ASSERT_TRUE(msgs->LoadLanguage(&manager, HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN));
    EXPECT_EQ("", msgs->GetMsg("hello"));
}

TEST_F(LanguageMsgTest, ToolHostKeepsFirstTextOfAClashingKey) {
    // The tool host reads the same folder without the leading "Data/".
    const std::string folder = "Configs/Common/Language/zh_cn/";
    WriteFile(writable + folder + "a.txt", "key\ttext\nk\tfirst\nk\tsecond\n");
    ASSERT_TRUE(msgs->LoadLanguage(&manager, HOST_APPLICATION_TOOL, LANGUAGE_ZH_CN));
    EXPECT_EQ("first", msgs->GetMsg("k"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "Language Msg Key Clashed key=k"));

    // Loading the same file again must still give "first", and the update call with null arguments
    // must leave it alone.
    ASSERT_TRUE(msgs->LoadLanguage(&manager, HOST_APPLICATION_TOOL, LANGUAGE_ZH_CN));
    msgs->OnScriptUpdate(nullptr, nullptr, "none");
    EXPECT_EQ("first", msgs->GetMsg("k"));
}

TEST_F(LanguageMsgTest, FailedTableStopsTheLoad) {
    WriteFile(writable + kFolder + "a.txt", "key\ttext\nk\tv\n");
    EXPECT_FALSE(msgs->LoadLanguage(nullptr, HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN));
    // The fake manager matches the full path here, so the entry needs the folder as well.
    manager.fail.insert(writable + kFolder + "a.txt");
    EXPECT_FALSE(msgs->LoadLanguage(&manager, HOST_APPLICATION_CLIENT, LANGUAGE_ZH_CN));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "LoadLanguage error file=Data/Configs/Common/Language/zh_cn,lan=0"));
}
