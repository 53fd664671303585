#include <string>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/OpenNow.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

class ResScriptFileTest : public FileTest {
protected:
    static boost::shared_ptr<ResScript> Load(const std::string& path, bool autoId, bool createIfMissing) {
        return OpenNow(new ResScript(path, autoId, createIfMissing));
    }
};

}  // namespace

TEST_F(ResScriptFileTest, WriterBytesAndReadBack) {
    ResScript script;
    script.Create(3);
    IResObject* root = script.GetResObjectRoot();
    IResObject* a = root->CreateSubObject(-1, 5);
    a->SetObjectInfo("Btn", "Button");
    a->SetPropertyString("Width", "10");
    IResObject* c = a->CreateSubObject(-1, 0);
    c->SetObjectInfo("Lbl", nullptr);
    c->SetPropertyString("Text", "hi # there");
    IResObject* b = root->CreateSubObject(-1, -7);  // ids print as signed 32-bit values
    b->SetObjectInfo("Neg", nullptr);
    boost::filesystem::create_directories(writable + "ui");
    ASSERT_TRUE(script.SaveScript("ui/form.scp"));
    const std::string expected = kBom +
                                 "MaxID = 6\n"
                                 "\nObject Btn:Button = 5\n{\n\tWidth = 10\n"
                                 "\n\tObject Lbl = 6\n\t{\n\t\tText = hi # there\n\t}\n"
                                 "}\n"
                                 "\nObject Neg = -7\n{\n}\n";
    EXPECT_EQ(expected, ReadFile(writable + "ui/form.scp"));

    ResScript back;
    ASSERT_TRUE(back.LoadScript("ui\\form.scp", false, false, false));
    EXPECT_STREQ("ui/form.scp", back.GetScriptFileName());
    ASSERT_TRUE(back.LoadScript(back.LoadScript("ui/form.scp", false, false, false), false));
    IResObject* lbl = back.GetResObject(6);
    ASSERT_NE(nullptr, lbl);
    EXPECT_STREQ("hi # there", lbl->GetPropertyString("Text", ""));
    EXPECT_EQ(5u, lbl->GetParentID());
    EXPECT_STREQ("Button", back.GetResObject(5)->GetTypeName());
    // -7 is read as an automatic id, which also rewrites MaxID.
    EXPECT_EQ(2, back.GetResObjectRoot()->GetSubObjectCount());
    EXPECT_EQ(7u, back.GetResObjectRoot()->GetSubObjectByIndex(1, false)->GetID());
    EXPECT_STREQ("7", back.GetResObjectRoot()->GetPropertyString("MaxID", ""));
}

TEST_F(ResScriptFileTest, LongLinesAreWrittenWhole) {
    ResScript script;
    script.Create(0);
    IResObject* o = script.GetResObjectRoot();
    const std::string value(5000, 'v');
    o->SetPropertyString("Root", value.c_str());
    for (int depth = 0; depth < 3; ++depth) o = o->CreateSubObject(-1, 0);
    o->SetObjectInfo(std::string(3000, 'n').c_str(), std::string(3000, 't').c_str());
    o->SetPropertyString("Deep", value.c_str());
    ASSERT_TRUE(script.SaveScript("long.scp"));

    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("long.scp", false, false, false), false));
    EXPECT_EQ(value, back.GetResObjectRoot()->GetPropertyString("Root", ""));
    IResObject* deep = back.GetResObject(3);
    ASSERT_NE(nullptr, deep);
    EXPECT_EQ(value, deep->GetPropertyString("Deep", ""));
    EXPECT_EQ(std::string(3000, 'n'), deep->GetObjectName());
    EXPECT_EQ(std::string(3000, 't'), deep->GetTypeName());
}

TEST_F(ResScriptFileTest, MissingChildStopsOnlyItsListing) {
    ResScript script;
    script.Create(0);
    IResObject* root = script.GetResObjectRoot();
    IResObject* a = root->CreateSubObject(-1, 0);
    a->SetObjectInfo("A", nullptr);
    IResObject* gone = a->CreateSubObject(-1, 0);
    root->CreateSubObject(-1, 0)->SetObjectInfo("B", nullptr);
    script.EraseFromHashMap(gone->GetID());  // the list still names it
    EXPECT_TRUE(script.SaveScript("broken.scp"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR,
                          "ERROR: ResScript::WriteResObject() catch error: the NO.1 subobject of "
                          "object[\"A\",ID=1] do not exist!"));
    EXPECT_EQ(kBom + "MaxID = 3\n\nObject A = 1\n{\n}\n\nObject B = 3\n{\n}\n", ReadFile(writable + "broken.scp"));
    delete static_cast<ResObject*>(gone);
    EXPECT_FALSE(script.WriteResObject(a, IFileStreamPtr(GetIOServer()->OpenFile("x.scp", FILE_FLAG_WRITE, false))));
}

TEST_F(ResScriptFileTest, SaveFailureAndEmptyScript) {
    ResScript empty;
    EXPECT_TRUE(empty.SaveScript("none.scp"));
    EXPECT_EQ(kBom, ReadFile(writable + "none.scp"));
    WriteFile(writable + "dir/file", "x");
    EXPECT_FALSE(empty.SaveScript("dir/file/under.scp"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, " can not open file: dir/file/under.scp"));
}

TEST_F(ResScriptFileTest, LoadsAsResource) {
    WriteFile(writable + "cfg/a.res", kBom + "Object A = 2\r\n{\r\n\tx = 1\r\n}\r\n");
    boost::shared_ptr<ResScript> s = Load("cfg\\a.res", false, false);
    EXPECT_EQ(RS_READY, s->GetResourceState());
    EXPECT_EQ(RT_RES_SCRIPT, s->GetResourceType());
    ASSERT_NE(nullptr, s->GetResObject(2));
    EXPECT_STREQ("cfg/a.res", s->GetScriptFileName());
    EXPECT_EQ(static_cast<int>(ReadFile(writable + "cfg/a.res").size()), s->GetResourceSize());

    boost::shared_ptr<ResScript> autoIds = Load("cfg/a.res", true, false);
    ASSERT_NE(nullptr, autoIds->GetResObject(1));
    EXPECT_EQ(nullptr, autoIds->GetResObject(2));

    boost::shared_ptr<ResScript> missing = Load("cfg/none.res", false, false);
    EXPECT_EQ(RS_QUEUED, missing->GetResourceState());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "scp read error cfg/none.res"));

    boost::shared_ptr<ResScript> created = Load("cfg/new.res", false, true);
    EXPECT_EQ(RS_READY, created->GetResourceState());
    EXPECT_EQ(kBom + "MaxID = 0\n", ReadFile(writable + "cfg/new.res"));
    ASSERT_NE(nullptr, created->GetResObjectRoot());

    WriteFile(writable + "cfg/bad.res", "Object A\n{\nbroken\n");
    boost::shared_ptr<ResScript> bad = Load("cfg/bad.res", false, false);
    EXPECT_EQ(RS_READY, bad->GetResourceState());
    EXPECT_EQ(nullptr, bad->GetResObjectRoot());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "cfg/bad.res 第 3 行出现不可解析的语句或语法错误：\n\nbroken\n"));
}

TEST_F(ResScriptFileTest, SampleDataParses) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    engine::FileUtils::getInstance()->setAssetsRoot(std::string(source) + "/samples");
    ResScript form("Data/Configs/Sample.scp", false, false);
    ASSERT_TRUE(form.LoadScript(form.LoadScript("Data/Configs/Sample.scp", false, false, true), false));
    IResObject* ok = form.GetResObject(2);
    ASSERT_NE(nullptr, ok);
    EXPECT_STREQ("Button", ok->GetTypeName());
    long rect[4] = {};
    EXPECT_EQ(4, ok->GetArrayLong("Rect", rect, 4));
    EXPECT_EQ(290, rect[3]);
    EXPECT_EQ(1u, ok->GetParentID());
}
