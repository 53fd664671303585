/*
 * Checks the object tree a script holds: how children get ids and positions, how they are found,
 * moved, erased and duplicated, and how property text becomes numbers and arrays. Children are
 * made through CreateSubObject, which enters them in the script's table as well as in the parent's
 * child list, so several tests look at both sides. Id 0 belongs to the root. The typed readers
 * differ on bad text and missing keys, for example the long reader turns bad text into 0 where the
 * 64-bit one throws, and the tests pin those differences.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include <boost/lexical_cast.hpp>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

namespace {

class ResObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The argument sets only the MaxID text: the first automatic id is still 1, not 101, and
        // creating that object overwrites the 100.
        script.Create(100);
        root = script.GetResObjectRoot();
    }
    ResScript script;
    IResObject* root = nullptr;
    RecordingTrace trace;
};

}  // namespace

TEST_F(ResObjectTest, AutomaticIdsCountOnAndWriteMaxId) {
    EXPECT_STREQ("100", root->GetPropertyString("MaxID", ""));
    IResObject* a = root->CreateSubObject(-1, 0);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(1u, a->GetID());
    EXPECT_EQ(0u, a->GetParentID());
    EXPECT_EQ(root, a->GetParentObject());
    EXPECT_STREQ("1", root->GetPropertyString("MaxID", ""));
    // An explicit id moves the counter, so the next automatic id is 51 although 2 is still free.
    IResObject* b = root->CreateSubObject(-1, 50);
    EXPECT_EQ(50u, b->GetID());
    EXPECT_EQ(51u, root->CreateSubObject(0, 0)->GetID());
    // Position -1 appends. -2 and 4 are refused, 4 being past the end of three children, and
    // neither refusal changes the count of the root plus three.
    EXPECT_EQ(nullptr, root->CreateSubObject(-2, 0));
    EXPECT_EQ(nullptr, root->CreateSubObject(4, 0));
    EXPECT_EQ(4, script.GetObjectCount());
}

TEST_F(ResObjectTest, SpentCounterNeverHandsOutTheRootId) {
    IResObject* top = root->CreateSubObject(-1, -1);  // registers UINT32_MAX
    ASSERT_EQ(static_cast<unsigned long>(UINT32_MAX), top->GetID());
    root->CreateSubObject(-1, 1);
    // One past UINT32_MAX would wrap to 0, the root's id. The lowest free id is used instead: 1 is
    // taken, which gives 2.
    IResObject* next = root->CreateSubObject(-1, 0);
    EXPECT_EQ(2u, next->GetID());
    EXPECT_EQ(root, script.GetResObject(0));
    EXPECT_EQ(3, root->GetSubObjectCount());
}

TEST_F(ResObjectTest, AutomaticIdsStayWithinTheSignedRangeAFileCarries) {
    // Leaves room for exactly one more step, INT32_MAX. After that the lowest free id is used: 1
    // first, then 3 once 2 has been taken by hand.
    root->CreateSubObject(-1, INT32_MAX - 1);
    EXPECT_EQ(static_cast<unsigned long>(INT32_MAX), root->CreateSubObject(-1, 0)->GetID());
    EXPECT_EQ(1u, root->CreateSubObject(-1, 0)->GetID()) << "past the top: the lowest free id";
    root->CreateSubObject(-1, 2);
    EXPECT_EQ(3u, root->CreateSubObject(-1, 0)->GetID());
}

TEST_F(ResObjectTest, FindCreateEraseAndReorderChildren) {
    IResObject* a = root->CreateSubObject(-1, 0);
    a->SetObjectInfo("A", "T");
    IResObject* b = root->CreateSubObject(-1, 0);
    b->SetObjectInfo("B", nullptr);
    a->SetObjectInfo("", "");  // empty values keep the stored ones
    EXPECT_STREQ("A", a->GetObjectName());
    EXPECT_STREQ("T", a->GetTypeName());

    EXPECT_EQ(a, root->GetSubObjectByName("a", false));
    // A null name selects the last child, here b.
    EXPECT_EQ(b, root->GetSubObjectByName(nullptr, false));
    IResObject* x = root->GetSubObjectByName("X", true);  // inserted before the last child
    ASSERT_EQ(3, root->GetSubObjectCount());
    EXPECT_EQ(x, root->GetSubObjectByIndex(1, false));
    // The created child does not take the name that was asked for, so the same lookup misses it
    // and makes another one.
    EXPECT_NE(x, root->GetSubObjectByName("X", true));
    EXPECT_EQ(4, root->GetSubObjectCount());
    EXPECT_EQ(nullptr, root->GetSubObjectByIndex(-1, true));
    // One call appends a single child: index 10 with four children grows the list to five and
    // still finds nothing, while index 5 with five children becomes valid through the append.
    EXPECT_EQ(nullptr, root->GetSubObjectByIndex(10, true));  // one appended, still short
    EXPECT_EQ(5, root->GetSubObjectCount());
    EXPECT_NE(nullptr, root->GetSubObjectByIndex(5, true));
    EXPECT_EQ(6, root->GetSubObjectCount());

    // Moves B to the place in front of A, so A ends up directly behind it.
    root->ChangeSubObjectIDPos("B", "A");
    EXPECT_EQ(b, root->GetSubObjectByIndex(0, false));
    EXPECT_EQ(a, root->GetSubObjectByIndex(1, false));

    // The object is already registered, so its id is found in use; the refusal is traced with that
    // id.
    EXPECT_FALSE(root->AddSubObject(a));
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "ID(" + std::to_string(a->GetID()) + ") same, name=Root!"));
    trace.Clear();
    ResObject loose;
    EXPECT_FALSE(root->AddSubObject(&loose));  // id 0: refused without a trace
    EXPECT_TRUE(trace.Lines().empty());
}

TEST_F(ResObjectTest, ReleaseRemovesTheSubtreeFromTableAndParent) {
    IResObject* mid = root->CreateSubObject(-1, 0);
    IResObject* leaf = mid->CreateSubObject(-1, 0);
    leaf->CreateSubObject(-1, 0);
    root->CreateSubObject(-1, 0);
    // Taken before the erase, since mid and leaf must not be dereferenced after it.
    const unsigned long midId = mid->GetID(), leafId = leaf->GetID();
    ASSERT_EQ(5, script.GetObjectCount());
    EXPECT_TRUE(root->EraseSubObjectByName(nullptr));  // the last child
    EXPECT_EQ(4, script.GetObjectCount());
    // Erasing mid takes leaf and leaf's child along, so of the four entries left only the root
    // stays.
    EXPECT_TRUE(root->EraseSubObjectByID(static_cast<int>(midId)));
    EXPECT_EQ(1, script.GetObjectCount());
    EXPECT_EQ(nullptr, script.GetResObject(midId));
    EXPECT_EQ(nullptr, script.GetResObject(leafId));
    EXPECT_EQ(0, root->GetSubObjectCount());
    EXPECT_FALSE(root->EraseSubObjectByIndex(0));
    EXPECT_FALSE(root->EraseSubObjectByName("none"));
}

TEST_F(ResObjectTest, DuplicateCopiesIdentityAndPropertiesOnly) {
    IResObject* a = root->CreateSubObject(-1, 7);
    a->SetObjectInfo("A", "T");
    a->SetPropertyString("k", "v");
    // Takes id 8, which is why the fresh copy below gets 9; it also gives the copies a child to
    // leave out.
    a->CreateSubObject(-1, 0);
    // With false the copy keeps id 7 while the original still holds it; there is no clash because
    // the copy is not entered in the table.
    IResObject* same = a->Duplicate(nullptr, false);
    EXPECT_EQ(7u, same->GetID());
    EXPECT_STREQ("v", same->GetPropertyString("k", ""));
    EXPECT_EQ(0, same->GetSubObjectCount());
    IResObject* fresh = a->Duplicate(nullptr, true);
    EXPECT_EQ(9u, fresh->GetID());
    // Neither copy is registered; they end as loose objects.
    delete static_cast<ResObject*>(same);
    delete static_cast<ResObject*>(fresh);
}

TEST_F(ResObjectTest, TypedPropertyReaders) {
    root->SetPropertyString("Width", "abc");
    root->SetPropertyString("Big", "70000");
    root->SetPropertyString("Num", "-12");
    long l = 5;
    // The key exists, so the result is true and the default 9 is ignored, even though the text
    // reads as 0.
    EXPECT_TRUE(root->GetPropertyLong("Width", l, 9));
    EXPECT_EQ(0, l);
    EXPECT_FALSE(root->GetPropertyLong("none", l, 9));
    EXPECT_EQ(9, l);
    short s = 3;
    // On a missing key the short reader leaves the variable at 3 and ignores the default 8, unlike
    // the long, 64-bit and float readers.
    EXPECT_FALSE(root->GetPropertyShort("none", s, 8));
    EXPECT_EQ(3, s);
    // Only the low bits are kept: 70000 - 65536 = 4464. In the same way -12 becomes 256 - 12 = 244
    // as a byte.
    EXPECT_TRUE(root->GetPropertyShort("Big", s, 0));
    EXPECT_EQ(static_cast<short>(70000), s);
    unsigned char b = 0;
    EXPECT_TRUE(root->GetPropertyByte("Num", b, 0));
    EXPECT_EQ(static_cast<unsigned char>(-12), b);
    long long v = 0;
    // lexical_cast converts the whole text or throws, so one leading space is enough to fail.
    EXPECT_THROW(root->GetPropertyInt64("Width", v, 0), boost::bad_lexical_cast);
    root->SetPropertyString("Pad", " 1");
    EXPECT_THROW(root->GetPropertyInt64("Pad", v, 0), boost::bad_lexical_cast);
    EXPECT_TRUE(root->GetPropertyInt64("Num", v, 0));
    EXPECT_EQ(-12, v);
    EXPECT_FALSE(root->GetPropertyInt64("none", v, 44));
    EXPECT_EQ(44, v);
    double d = 0;
    EXPECT_FALSE(root->GetPropertyFloat("none", d, 2.5));
    EXPECT_EQ(2.5, d);

    // Seventeen significant digits let a double survive the trip through text, so 0.1 shows its
    // rounding while 0.5, exact in binary, stays short.
    root->SetPropertyFloat("F", 0.1);
    EXPECT_STREQ("0.10000000000000001", root->GetPropertyString("F", ""));
    root->SetPropertyFloat("F", 0.5);
    EXPECT_STREQ("0.5", root->GetPropertyString("F", ""));
    long long big = 1LL << 40;
    root->SetPropertyInt64("I", big);
    EXPECT_STREQ("1099511627776", root->GetPropertyString("I", ""));
    EXPECT_STREQ("dflt", root->GetPropertyString("none", "dflt"));
}

TEST_F(ResObjectTest, ArrayReadersAndWriters) {
    root->SetPropertyString("List", "1,2,3");
    long out[4] = {9, 9, 9, 9};
    // A null buffer with length 0 asks for the number of elements. With a buffer the length caps
    // what is stored, so out[2] keeps its 9.
    EXPECT_EQ(3, root->GetArrayLong("List", nullptr, 0));
    EXPECT_EQ(2, root->GetArrayLong("List", out, 2));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(2, out[1]);
    EXPECT_EQ(9, out[2]);
    // The trailing comma opens a third, empty element: the long reader stores 0 for it, the 64-bit
    // reader throws.
    root->SetPropertyString("List", "1,2,");
    EXPECT_EQ(3, root->GetArrayLong("List", out, 4));
    EXPECT_EQ(0, out[2]);
    long long wide[4];
    EXPECT_THROW(root->GetArrayInt64("List", wide, 4), boost::bad_lexical_cast);

    // A real buffer with a non-positive length is not a count query: it yields 0 and a trace. The
    // type is blank in that text because the root was given none.
    EXPECT_EQ(0, root->GetArrayLong("List", out, 0));
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "欲读取长度为非正的数组：List，类型为的对象Root"));
    unsigned char bytes[2];
    EXPECT_EQ(0, root->GetArrayByte("List", bytes, -1));
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "欲读取长度为非正的字节数组：List，类型为的对象Root"));

    long none[1];
    // Zero elements store an empty value under the key, so the default x is not used, and reading
    // it back gives 0 elements rather than one empty element.
    EXPECT_TRUE(root->SetArrayLong("Empty", none, 0));
    EXPECT_STREQ("", root->GetPropertyString("Empty", "x"));
    EXPECT_EQ(0, root->GetArrayLong("Empty", out, 4));

    double f[2] = {0.5, 0.1};
    root->SetArrayFloat("F", f, 2);
    EXPECT_STREQ("0.5,0.10000000000000001", root->GetPropertyString("F", ""));
    short sh[2] = {-1, 300};
    root->SetArrayShort("S", sh, 2);
    EXPECT_STREQ("-1,300", root->GetPropertyString("S", ""));

    // The joined text stops at the last whole value that fits.
    std::vector<long> many(1000, 12345);
    // Each value takes five digits and a comma: 341 values need 341 * 6 - 1 = 2045 characters and
    // 342 would need 2051, so the limit cuts between them.
    root->SetArrayLong("Many", many.data(), static_cast<int>(many.size()));
    const std::string joined = root->GetPropertyString("Many", "");
    EXPECT_LE(joined.size(), ResObject::kMaxArrayText);
    EXPECT_EQ(341, root->GetArrayLong("Many", nullptr, 0));
    EXPECT_NE(',', joined.back());
}

TEST_F(ResObjectTest, PropertyIterationVisitsEveryKey) {
    IResObject* a = root->CreateSubObject(-1, 0);
    a->SetPropertyString("x", "1");
    a->SetPropertyString("y", "2");
    a->EraseProperty("none");
    int n = 0;
    // An empty string ends the walk and is returned again by a further call, so a property under
    // an empty key would cut a loop like this short.
    for (std::string k = a->GetFirstProperty(); !k.empty(); k = a->GetNextProperty()) ++n;
    EXPECT_EQ(2, n);
    EXPECT_EQ("", a->GetNextProperty());
    a->Empty();
    EXPECT_EQ(0, a->GetPropertyCount());
    EXPECT_EQ("", a->GetFirstProperty());
}
