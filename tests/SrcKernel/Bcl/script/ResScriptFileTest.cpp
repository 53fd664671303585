/*
 * Saves object trees as script text, compares the bytes, and loads them again to see that ids,
 * parents and properties survive. Reading takes two steps: the LoadScript overload with a path
 * gives a result that the two-argument overload turns into the tree, which is why the calls are
 * nested. Other tests open a script as a resource through OpenNow and judge it by its state and
 * its root. Failures are provoked with a missing child, a path that cannot be opened and streams
 * that refuse bytes, and are checked through the return value and the recorded trace.
 */
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/OpenNow.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

namespace {

// Takes what it is given up to a limit, keeping only the count and the largest write.
class CountingStream : public IFileStream {
public:
    // The default limit can't be exceeded, so a stream made without an argument accepts everything
    // and only measures.
    explicit CountingStream(uint64_t limit = UINT64_MAX) : m_limit(limit) {}
    unsigned long Read(void*, unsigned long) override { return 0; }
    bool Write(const void*, unsigned long length) override {
        // A write that would pass the limit is refused whole and not counted, so written never
        // goes above the limit.
        if (written + length > m_limit) return false;
        written += length;
        largest = std::max<uint64_t>(largest, length);
        return true;
    }
    // Seeking fails on purpose: the stream stores no bytes, so it serves only a writer that goes
    // straight forward, and position and length are the same number.
    bool Seek(int64_t) override { return false; }
    bool SeekTo(int64_t) override { return false; }
    bool SeekToBegin() override { return false; }
    bool SeekToEnd() override { return false; }
    int64_t GetPosition() override { return static_cast<int64_t>(written); }
    bool Flush() override { return true; }
    int64_t GetLength() override { return static_cast<int64_t>(written); }
    std::string GetFileName() override { return "counting"; }

    uint64_t written = 0;
    uint64_t largest = 0;

private:
    uint64_t m_limit;
};

// A chain of depth objects below the root, each with one property.
void BuildChain(ResScript& script, int depth) {
    // With a fresh script the automatic ids run from 1 to depth, each object being the parent of
    // the next. The deep test relies on this when it computes header lengths and looks up the last
    // object by id.
    script.Create(0);
    IResObject* o = script.GetResObjectRoot();
    for (int i = 0; i < depth; ++i) {
        o = o->CreateSubObject(-1, 0);
        o->SetObjectInfo("N", nullptr);
        o->SetPropertyString("k", "v");
    }
}

// The UTF-8 byte order mark. A save puts it before the text, even when the script holds nothing.
const std::string kBom = "\xEF\xBB\xBF";

class ResScriptFileTest : public FileTest {
protected:
    static boost::shared_ptr<ResScript> Load(const std::string& path, bool autoId, bool createIfMissing) {
        // The new script is handed to OpenNow and lives on in the returned pointer. A failed load
        // does not give null here; callers look at the resource state and the root.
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
    // Gets id 6, one above the explicit 5, and so sets MaxID to 6 in place of the 3 from Create.
    // The explicit -7 below leaves it at 6.
    IResObject* c = a->CreateSubObject(-1, 0);
    c->SetObjectInfo("Lbl", nullptr);
    c->SetPropertyString("Text", "hi # there");
    IResObject* b = root->CreateSubObject(-1, -7);  // ids print as signed 32-bit values
    b->SetObjectInfo("Neg", nullptr);
    boost::filesystem::create_directories(writable + "ui");
    ASSERT_TRUE(script.SaveScript("ui/form.scp"));
    // The root has no header of its own: its properties come first, then its children. Each object
    // starts after a blank line and is indented by one tab per level, and the colon is left out
    // when there is no type.
    const std::string expected = kBom +
                                 "MaxID = 6\n"
                                 "\nObject Btn:Button = 5\n{\n\tWidth = 10\n"
                                 "\n\tObject Lbl = 6\n\t{\n\t\tText = hi # there\n\t}\n"
                                 "}\n"
                                 "\nObject Neg = -7\n{\n}\n";
    EXPECT_EQ(expected, ReadFile(writable + "ui/form.scp"));

    ResScript back;
    // The backslash is turned into a slash before the name is stored.
    ASSERT_TRUE(back.LoadScript("ui\\form.scp", false, false, false));
    EXPECT_STREQ("ui/form.scp", back.GetScriptFileName());
    ASSERT_TRUE(back.LoadScript(back.LoadScript("ui/form.scp", false, false, false), false));
    IResObject* lbl = back.GetResObject(6);
    ASSERT_NE(nullptr, lbl);
    // A # inside a value is kept as text and does not start a comment.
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
    // Far longer than an ordinary line, so that a fixed-size line buffer on either side would cut
    // it. The header below reaches over 6000 characters with name and type together, and the
    // nesting adds indentation in front.
    const std::string value(5000, 'v');
    o->SetPropertyString("Root", value.c_str());
    for (int depth = 0; depth < 3; ++depth) o = o->CreateSubObject(-1, 0);
    o->SetObjectInfo(std::string(3000, 'n').c_str(), std::string(3000, 't').c_str());
    o->SetPropertyString("Deep", value.c_str());
    ASSERT_TRUE(script.SaveScript("long.scp"));

    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("long.scp", false, false, false), false));
    EXPECT_EQ(value, back.GetResObjectRoot()->GetPropertyString("Root", ""));
    // The three nested objects got ids 1 to 3, so 3 is the innermost one.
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
    // Only the table entry goes. A still lists the child, so the writer looks for it in vain.
    script.EraseFromHashMap(gone->GetID());  // the list still names it
    EXPECT_TRUE(script.SaveScript("broken.scp"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR,
                          "ERROR: ResScript::WriteResObject() catch error: the NO.1 subobject of "
                          "object[\"A\",ID=1] do not exist!"));
    // A is still closed with its brace and B still follows, and MaxID stays 3 from the last object
    // created.
    EXPECT_EQ(kBom + "MaxID = 3\n\nObject A = 1\n{\n}\n\nObject B = 3\n{\n}\n", ReadFile(writable + "broken.scp"));
    // The script no longer reaches this object through its table, so the test has to free it.
    delete static_cast<ResObject*>(gone);
    // Written directly, A reports the missing child as a failure, whereas the save of the whole
    // script above returned true.
    EXPECT_FALSE(script.WriteResObject(a, IFileStreamPtr(GetIOServer()->OpenFile("x.scp", FILE_FLAG_WRITE, false))));
}

TEST_F(ResScriptFileTest, SaveFailureAndEmptyScript) {
    ResScript empty;
    // Without Create there is no object to write. That still counts as a successful save, and the
    // file holds just the mark.
    EXPECT_TRUE(empty.SaveScript("none.scp"));
    EXPECT_EQ(kBom, ReadFile(writable + "none.scp"));
    // A regular file stands where the path needs a directory, so the open fails.
    WriteFile(writable + "dir/file", "x");
    EXPECT_FALSE(empty.SaveScript("dir/file/under.scp"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, " can not open file: dir/file/under.scp"));
}

TEST_F(ResScriptFileTest, LoadsAsResource) {
    // Uses CR LF line ends and has no MaxID line; neither keeps the file from loading.
    WriteFile(writable + "cfg/a.res", kBom + "Object A = 2\r\n{\r\n\tx = 1\r\n}\r\n");
    boost::shared_ptr<ResScript> s = Load("cfg\\a.res", false, false);
    EXPECT_EQ(RS_READY, s->GetResourceState());
    EXPECT_EQ(RT_RES_SCRIPT, s->GetResourceType());
    ASSERT_NE(nullptr, s->GetResObject(2));
    EXPECT_STREQ("cfg/a.res", s->GetScriptFileName());
    EXPECT_EQ(static_cast<int>(ReadFile(writable + "cfg/a.res").size()), s->GetResourceSize());

    // With automatic ids the 2 in the file is ignored and the object is numbered from 1.
    boost::shared_ptr<ResScript> autoIds = Load("cfg/a.res", true, false);
    ASSERT_NE(nullptr, autoIds->GetResObject(1));
    EXPECT_EQ(nullptr, autoIds->GetResObject(2));

    boost::shared_ptr<ResScript> missing = Load("cfg/none.res", false, false);
    // A missing file leaves the resource queued instead of ready, and the trace names the path.
    EXPECT_EQ(RS_QUEUED, missing->GetResourceState());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "scp read error cfg/none.res"));

    // With createIfMissing the absent file is written at once, holding a root and MaxID 0, and the
    // resource is ready.
    boost::shared_ptr<ResScript> created = Load("cfg/new.res", false, true);
    EXPECT_EQ(RS_READY, created->GetResourceState());
    EXPECT_EQ(kBom + "MaxID = 0\n", ReadFile(writable + "cfg/new.res"));
    ASSERT_NE(nullptr, created->GetResObjectRoot());

    // The third line is no statement. The resource still becomes ready, so a caller learns of the
    // parse error from the null root and the trace, which counts lines from 1.
    WriteFile(writable + "cfg/bad.res", "Object A\n{\nbroken\n");
    boost::shared_ptr<ResScript> bad = Load("cfg/bad.res", false, false);
    EXPECT_EQ(RS_READY, bad->GetResourceState());
    EXPECT_EQ(nullptr, bad->GetResObjectRoot());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "cfg/bad.res 第 3 行出现不可解析的语句或语法错误：\n\nbroken\n"));
}

TEST_F(ResScriptFileTest, SampleDataParses) {
    const char* source = std::getenv("BRISK_SOURCE_DIR");
    ASSERT_NE(nullptr, source);
    // The sample lies in the source tree, so the assets root is pointed there. Without the
    // environment variable the test stops at the assertion above.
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

TEST_F(ResScriptFileTest, EveryRootPropertyIsWrittenWhateverItsKey) {
    ResScript script;
    script.Create(0);
    IResObject* root = script.GetResObjectRoot();
    // Stored like any other property, but it has no written form. Twenty more keys surround it
    // because a writer that took the empty key for the end of its walk would lose those behind it.
    root->SetPropertyString("", "no key");
    for (int i = 0; i < 20; ++i) root->SetPropertyString(("k" + std::to_string(i)).c_str(), std::to_string(i).c_str());
    ASSERT_TRUE(script.SaveScript("keys.scp"));
    const std::string text = ReadFile(writable + "keys.scp");
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(std::string::npos, text.find("k" + std::to_string(i) + " = " + std::to_string(i) + "\n")) << i;
    EXPECT_EQ(std::string::npos, text.find("no key")) << "a line without a key would fail the whole file";
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "keys.scp: root property without a key not written (value no key)"));
    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("keys.scp", false, false, false), false));
    EXPECT_EQ(21, back.GetResObjectRoot()->GetPropertyCount()) << "MaxID and the twenty keys";
}

TEST_F(ResScriptFileTest, EveryChildPropertyIsWrittenWhateverItsNeighbours) {
    ResScript script;
    script.Create(0);
    IResObject* a = script.GetResObjectRoot()->CreateSubObject(-1, 0);
    ASSERT_NE(nullptr, a);
    a->SetObjectInfo("A", "");
    // The value contains an equals sign, so if it were written it could pass for a property of its
    // own; the search for it below must find nothing.
    a->SetPropertyString("", "e = x");
    for (int i = 0; i < 30; ++i) a->SetPropertyString(("p" + std::to_string(600 + i)).c_str(), std::to_string(i).c_str());
    IResObject* b = a->CreateSubObject(-1, 0);
    ASSERT_NE(nullptr, b);
    // Here key and value are both empty. The property q beside it must still reach the file.
    b->SetPropertyString("", "");
    b->SetPropertyString("q", "1");
    ASSERT_TRUE(script.SaveScript("children.scp"));
    const std::string text = ReadFile(writable + "children.scp");
    for (int i = 0; i < 30; ++i)
        EXPECT_NE(std::string::npos, text.find("\tp" + std::to_string(600 + i) + " = " + std::to_string(i) + "\n")) << i;
    EXPECT_NE(std::string::npos, text.find("q = 1\n"));
    EXPECT_EQ(std::string::npos, text.find("e = x"));
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "object A (id 1): property without a key not written (value e = x)"));
    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("children.scp", false, false, false), false));
    IResObject* readA = back.GetResObject(a->GetID());
    ASSERT_NE(nullptr, readA);
    EXPECT_EQ(30, readA->GetPropertyCount());
    IResObject* readB = back.GetResObject(b->GetID());
    ASSERT_NE(nullptr, readB);
    EXPECT_STREQ("1", readB->GetPropertyString("q", ""));
}

TEST_F(ResScriptFileTest, DeepScriptsStreamInBoundedPiecesAndReadBack) {
    const int depth = 3000;
    ResScript script;
    BuildChain(script, depth);
    auto counting = std::make_shared<CountingStream>();
    // Writing from the root through this call gives only the objects below it: neither the byte
    // order mark nor the MaxID line is part of the sum.
    ASSERT_TRUE(script.WriteResObject(script.GetResObjectRoot(), counting));
    // Each level holds its header, braces and property line, indented by its depth.
    uint64_t expected = 0;
    // The terms are the blank line, the header, the opening brace, the property with one tab more,
    // and the closing brace. At d = 0 that is 1 + 13 + 2 + 7 + 2 = 25 bytes. Over 3000 levels the
    // tabs dominate and the text reaches about 18 million bytes, far above the largest single
    // write allowed.
    for (int d = 0; d < depth; ++d)
        expected += 1 + (d + std::string("Object N = " + std::to_string(d + 1) + "\n").size()) + (d + 2) + (d + 7) +
                    (d + 2);
    EXPECT_EQ(expected, counting->written);
    EXPECT_LT(counting->largest, 128u * 1024) << "the text is handed over in pieces, never whole";

    ASSERT_TRUE(script.SaveScript("deep.scp"));
    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("deep.scp", false, false, false), false));
    // One more than the depth because the root is counted too.
    EXPECT_EQ(depth + 1, back.GetObjectCount());
    EXPECT_EQ(static_cast<unsigned long>(depth - 1), back.GetResObject(depth)->GetParentID());
}

TEST_F(ResScriptFileTest, RefusedBytesFailTheSave) {
    ResScript script;
    BuildChain(script, 300000);  // tens of gigabytes of text: the save must stop at the first refusal
    auto shortStream = std::make_shared<CountingStream>(100000);
    EXPECT_FALSE(script.WriteResObject(script.GetResObjectRoot(), shortStream));
    EXPECT_LE(shortStream->written, 100000u);

    // On Linux this device opens normally and fails writes as if the disk were full, so the save
    // gets past the open and must notice the refused bytes.
    ASSERT_EQ(0, symlink("/dev/full", (writable + "full.scp").c_str()));
    EXPECT_FALSE(script.SaveScript("full.scp"));
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "write error, full.scp is incomplete"));
    ResScript small;
    // The mark and the line MaxID = 0 make only 13 bytes, few enough to wait in a buffer, so the
    // refusal may not show until the buffer is flushed at the end.
    small.Create(0);
    EXPECT_FALSE(small.SaveScript("full.scp")) << "bytes still buffered when the save ends count too";
}

TEST_F(ResScriptFileTest, IdsNearTheTopOfTheSignedRangeReadBackUnchanged) {
    ResScript script;
    script.Create(0);
    IResObject* root = script.GetResObjectRoot();
    root->CreateSubObject(-1, INT32_MAX - 1);
    // Ids are written as signed 32-bit numbers, and a negative one is read as automatic. An id
    // above INT32_MAX would therefore come back changed, so after INT32_MAX the child gets 1,
    // lower than its parent's id.
    root->CreateSubObject(-1, 0)->CreateSubObject(-1, 0);  // INT32_MAX, then the lowest free id
    ASSERT_TRUE(script.SaveScript("top.scp"));
    ResScript back;
    ASSERT_TRUE(back.LoadScript(back.LoadScript("top.scp", false, false, false), false));
    IResObject* top = back.GetResObject(INT32_MAX);
    ASSERT_NE(nullptr, top);
    ASSERT_EQ(1, top->GetSubObjectCount());
    EXPECT_EQ(1u, top->GetSubObjectByIndex(0, false)->GetID());
    EXPECT_NE(nullptr, back.GetResObject(INT32_MAX - 1));
}
