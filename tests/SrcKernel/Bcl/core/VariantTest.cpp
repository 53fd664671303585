/*
 * Tests Variant, a value that carries its type and converts to numbers, points, lists and text.
 * Texts come in two kinds: a borrowed pointer, whose characters must outlive the Variant, and an
 * owned copy, which is duplicated on copying and freed on reassignment. Conversions of text cells
 * split at commas; integer arrays carry their length in front.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Variant.h"
#include "XGeometry.h"

namespace {

// Copy-initialisation picks the matching conversion operator.
template <class T>
T As(const Variant& v) {
    T t = v;
    return t;
}

// Spaces, tabs and line ends around a name are cut off, but a form feed is not, and case counts.
// Any name that is not known gives enType_EMPTY.
TEST(Variant, TypeNamesAreTrimmedAndExact) {
    struct Case {
        const char* name;
        Variant::VARTYPE type;
    } cases[] = {
        {" float ", Variant::enType_FLOAT}, {"Float", Variant::enType_EMPTY},
        {"", Variant::enType_EMPTY},        {"\tint32_array\r\n", Variant::enType_INT32Array},
        {"NULL", Variant::enType_EMPTY},    {"\fint64", Variant::enType_EMPTY},
        {"string", Variant::enType_StringPointer},
    };
    for (const Case& c : cases) EXPECT_EQ(Variant::GetTypeByName(c.name), c.type) << '"' << c.name << '"';
    // The loop ends at 5, which leaves out type 6, the owned text.
    for (int t = 0; t <= 5; ++t)
        EXPECT_EQ(Variant::GetTypeByName(Variant::GetTypeName(Variant::VARTYPE(t))), t);
}

// Empty items are skipped for points and lists but not for a single number: ,1,,2, gives the point
// (1, 2), yet reads as 0 because nothing stands before its first comma. An item that is no number
// counts as 0 and is kept.
TEST(Variant, TextCellsConvertToNumbersPointsAndLists) {
    struct Case {
        const char* text;
        long number;
        XPoint point;
        std::vector<int> ints;
        std::vector<std::string> items;
    } cases[] = {
        {"12,-5", 12, XPoint(12, -5), {12, -5}, {"12", "-5"}},
        {"7", 7, XPoint(7, 0), {7}, {"7"}},
        {",1,,2,", 0, XPoint(1, 2), {1, 2}, {"1", "2"}},
        {"", 0, XPoint(0, 0), {}, {}},
        {"x", 0, XPoint(0, 0), {0}, {"x"}},
    };
    for (const Case& c : cases) {
        Variant v(c.text);
        EXPECT_EQ(long(v), c.number) << c.text;
        EXPECT_EQ(bool(v), c.number != 0) << c.text;
        EXPECT_TRUE(As<XPoint>(v) == c.point) << c.text;
        EXPECT_EQ(As<std::vector<int>>(v), c.ints) << c.text;
        EXPECT_EQ(As<std::vector<std::string>>(v), c.items) << c.text;
        EXPECT_EQ(As<std::string>(v), c.text) << "reading does not change the text";
    }
    // A null text behaves like an empty one.
    Variant none(static_cast<const char*>(nullptr));
    EXPECT_EQ(As<std::string>(none), "");
    EXPECT_EQ(long(none), 0);
    EXPECT_FLOAT_EQ(float(Variant("2.5")), 2.5f);
}

TEST(Variant, NumbersAndArraysConvert) {
    Variant i;
    i.SetInt32(9);
    EXPECT_EQ(As<std::vector<int>>(i), std::vector<int>{9});
    EXPECT_EQ(int(i), 9);

    Variant big;
    // The low 32 bits are all ones, which read as a signed number are -1; the part above them is
    // lost in the conversion, while ToString gives the full value.
    big.SetInt64((1LL << 40) + 0xFFFFFFFFLL);
    EXPECT_EQ(long(big), -1) << "low 32 bits";
    EXPECT_EQ(big.ToString(), "1103806595071");

    // The first element is the count, so this array holds the two values 4 and 5.
    const int32_t values[] = {2, 4, 5};
    Variant arr;
    arr.SetIntArray(values);
    EXPECT_TRUE(As<XPoint>(arr) == XPoint(4, 5));
    EXPECT_EQ(As<std::vector<long>>(arr), (std::vector<long>{4, 5}));

    Variant empty;
    EXPECT_FLOAT_EQ(float(empty), 0.0f);
    EXPECT_TRUE(As<XPoint>(empty) == XPoint(0, 0));
    EXPECT_TRUE(As<std::vector<int>>(empty).empty());
    EXPECT_EQ(As<std::string>(empty), "");
}

// The index in each table is also the type number, and v[0] is left unset to stand for the empty
// type. ToString works for all of them and ends each array item with a comma; GetString answers
// the two text kinds and gives an empty string otherwise.
TEST(Variant, ToStringAndGetStringByType) {
    const int32_t values[] = {2, 4, 5};
    Variant v[7];
    v[1].SetInt32(-3);
    v[2].SetFloat(0.1f);
    v[3].SetString("abc");
    v[4].SetInt64(-(1LL << 33));
    v[5].SetIntArray(values);
    v[6].SetStringCopy("own");
    const char* toString[] = {"", "-3", "0.100000001", "abc", "-8589934592", "4,5,", "own"};
    const char* getString[] = {"", "", "", "abc", "", "", "own"};
    for (int t = 0; t < 7; ++t) {
        EXPECT_EQ(v[t].GetType(), t);
        EXPECT_EQ(v[t].ToString(), toString[t]) << t;
        EXPECT_EQ(v[t].GetString(), getString[t]) << t;
    }
}

TEST(Variant, OwnedTextsAreCopiedDeeplyAndReleasedOnReassignment) {
    Variant* source = new Variant;
    source->SetStringCopy(std::string("kept text"));
    Variant copy(*source);
    Variant assigned;
    assigned = *source;
    // Deleted before the copies are read, so a copy that merely shared the pointer would read
    // freed memory.
    delete source;
    EXPECT_EQ(copy.GetString(), "kept text");
    EXPECT_EQ(assigned.ToString(), "kept text");

    Variant& same = assigned;
    // Self-assignment must not free the text before it is copied.
    assigned = same;
    EXPECT_EQ(assigned.GetString(), "kept text");

    // Taking a borrowed text releases the owned one (the leak checker watches).
    copy = Variant("borrowed");
    EXPECT_EQ(copy.GetType(), Variant::enType_StringPointer);
    assigned.SetInt64(1);
    EXPECT_EQ(assigned.ToString(), "1");
}

using VariantDeathTest = ::testing::Test;

// In debug builds each statement has to abort with the given text, which is a regular expression,
// hence the escaped bars. With NDEBUG the same macro simply runs the statement.
TEST_F(VariantDeathTest, ReadingTheWrongKindStopsWithTheContractText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Variant i;
    i.SetInt32(1);
    EXPECT_DEBUG_DEATH((void)float(i), "m_Type == enType_FLOAT");
    Variant owned;
    owned.SetStringCopy("x");
    // An owned text cannot be read through the string conversion, which accepts borrowed or empty
    // values; GetString and ToString serve both kinds.
    EXPECT_DEBUG_DEATH((void)As<std::string>(owned), "m_Type == enType_StringPointer \\|\\| m_Type == enType_EMPTY");
#ifdef NDEBUG
    // Without assertions a wrong-kind read answers the empty value.
    EXPECT_EQ(float(i), 0.0f);
    EXPECT_EQ(As<std::string>(owned), "");
#endif
}

}  // namespace
