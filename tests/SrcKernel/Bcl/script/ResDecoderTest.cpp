/*
 * Loads small scripts from memory and checks the object tree they give, or the trace that names
 * the failing line. Most inputs are rows of one table: a row's text is loaded, and Describe
 * flattens the tree into a single string to compare with the expected one. Separate tests cover
 * what a repeated id frees, an id that would put an object inside itself, the line classifier, the
 * string helpers and very deep nesting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/TraceLines.h"
#include "SrcKernel/Bcl/script/MemStream.h"
#include "script/ResDecoder.h"
#include "script/ResScript.h"

namespace {

// name[:type]#id{k=v,...}[children] with properties sorted, so the text is stable.
std::string Describe(IResObject* o) {
    std::string s = o->GetObjectName();
    if (*o->GetTypeName()) s += std::string(":") + o->GetTypeName();
    s += "#" + std::to_string(o->GetID()) + "{";
    std::vector<std::string> props;
    // The object itself keeps the place of this walk, and an empty key ends it. Reading a value
    // inside the loop must therefore not move that place.
    for (std::string k = o->GetFirstProperty(); !k.empty(); k = o->GetNextProperty())
        props.push_back(k + "=" + o->GetPropertyString(k.c_str(), ""));
    std::sort(props.begin(), props.end());
    for (size_t i = 0; i < props.size(); ++i) s += (i ? "," : "") + props[i];
    s += "}";
    if (o->GetSubObjectCount()) {
        s += "[";
        for (int i = 0; i < o->GetSubObjectCount(); ++i) {
            IResObject* c = o->GetSubObjectByIndex(i, false);
            // A null child prints as "?", so a child that is counted but cannot be reached shows
            // up as a mismatch.
            s += (i ? " " : "") + (c ? Describe(c) : std::string("?"));
        }
        s += "]";
    }
    return s;
}

struct ParseCase {
    const char* name;
    std::string text;
    // When true, ids in the text are ignored: auto_id_mode turns 7 and 9 into 1 and 2.
    bool autoId;
    const char* tree;  // Describe(root); null when the load must fail
    // Counted from 1; read only when tree is null.
    int errorLine;     // line named by the error trace
};

// Must stay above kCases, whose rows use it: these objects are initialized in the order they are
// written.
const std::string kBom = "\xEF\xBB\xBF";

// The root's MaxID property moves only when an automatic id is given: "A:Btn = 7" leaves it at 0.
// Ids from the text still steer the next automatic one: after P = 2 it is 3, and after 2147483647
// the count starts again at 1. An object exists only once its "{" is read, so a header alone adds
// nothing. In repeated_under_another_parent the entry below P leads to the later object too, which
// is why B is printed twice.
const ParseCase kCases[] = {
    {"empty", "", false, "Root#0{MaxID=0}", 0},
    {"bom_only", kBom, false, "Root#0{MaxID=0}", 0},
    {"header_type_id", kBom + "Object A:Btn = 7\n{\nWidth = 10\n}\n", false, "Root#0{MaxID=0}[A:Btn#7{Width=10}]", 0},
    {"auto_id_mode", "Object A:Btn = 7\n{\n}\nObject B = 9\n{\n}\n", true, "Root#0{MaxID=2}[A:Btn#1{} B#2{}]", 0},
    {"property_before_open_goes_to_current", "Object A\nx = 1\n{\n}\n", false, "Root#0{MaxID=1,x=1}[A#1{}]", 0},
    {"header_without_open_creates_nothing", "Object A\n", false, "Root#0{MaxID=0}", 0},
    {"brace_after_header_text_is_name", "Object A {\n", false, "Root#0{MaxID=0}", 0},
    {"open_before_header", "{\n}\n", false, "Root#0{MaxID=1}[#1{}]", 0},
    {"nesting_and_close", "Object P = 2\n{\nObject C:T\n{\nk = v\n}\n}\ntop = 1\n", false,
     "Root#0{MaxID=3,top=1}[P#2{}[C:T#3{k=v}]]", 0},
    {"value_keeps_later_equals", "key=a=b\n  empty  =  \n", false, "Root#0{MaxID=0,empty=,key=a=b}", 0},
    {"later_key_replaces", "k = 1\nk = 2\n", false, "Root#0{MaxID=0,k=2}", 0},
    {"comments", "// note\n# note\n[section]\n  \t\n= \n", false, "Root#0{MaxID=0}", 0},
    {"no_final_break", "a = 1", false, "Root#0{MaxID=0,a=1}", 0},
    {"crlf_and_cr", "a = 1\r\nb = 2\rc = 3\r\n", false, "Root#0{MaxID=0,a=1,b=2,c=3}", 0},
    {"objective_is_a_header", "Objective = 1\n{\n}\nObjectFoo\n{\n}\n", false, "Root#0{MaxID=2}[ive#1{} Foo#2{}]", 0},
    {"equals_before_open", "Object A = 4\n= {\n}\n", false, "Root#0{MaxID=0}[A#4{}]", 0},
    {"surplus_close_stays_at_root", "}\n}\nObject A = 1\n{\n}\n}\nz = 1\n", false, "Root#0{MaxID=0,z=1}[A#1{}]", 0},
    {"missing_close_is_fine", "Object A = 1\n{\nObject B = 2\n{\n", false, "Root#0{MaxID=0}[A#1{}[B#2{}]]", 0},
    {"second_open_repeats_name", "Object A\n{\n}\n{\n}\n", false, "Root#0{MaxID=2}[A#1{} A#2{}]", 0},
    // Ids outside 1 .. 2^31 - 1 are automatic; automatic ids stay in that range.
    {"out_of_range_ids_are_automatic",
     "Object A = -5\n{\n}\nObject B = 2147483648\n{\n}\nObject C = 99999999999999999999\n{\n}\nObject D = x\n{\n}\n",
     false, "Root#0{MaxID=4}[A#1{} B#2{} C#3{} D#4{}]", 0},
    {"largest_id", "Object A = 2147483647\n{\n}\nObject B\n{\n}\nObject C\n{\n}\n", false,
     "Root#0{MaxID=2}[A#2147483647{} B#1{} C#2{}]", 0},
    // A repeated id leads to the later object; the parent lists it once.
    {"repeated_id_later_wins", "Object A = 3\n{\na = 1\nObject D = 4\n{\n}\n}\nObject B = 3\n{\n}\n", false,
     "Root#0{MaxID=0}[B#3{}]", 0},
    {"repeated_after_auto", "Object A\n{\n}\nObject B = 1\n{\n}\n", false, "Root#0{MaxID=1}[B#1{}]", 0},
    {"repeated_under_another_parent", "Object P = 1\n{\nObject A = 3\n{\n}\n}\nObject B = 3\n{\nb = 1\n}\n", false,
     "Root#0{MaxID=0}[P#1{}[B#3{b=1}] B#3{b=1}]", 0},
    {"unparsable_line", "a = 1\n\nhello\n", false, nullptr, 3},
    {"lf_cr_is_two_breaks", "a = 1\n\rhello", false, nullptr, 3},
    {"single_slash", "/ note\n", false, nullptr, 1},
    {"colon_after_equals", "Object A = 1:x\n{\n}\n", false, nullptr, 1},
    {"bom_belongs_to_line_one", kBom + "oops\n", false, nullptr, 1},
};

// gtest finds this by argument lookup, so it must share the namespace of ParseCase; without it a
// failure would print the raw bytes of the row.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ResDecoderParse : public ::testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(ResDecoderParse, BuildsTreeOrNamesTheLine) {
    const ParseCase& c = GetParam();
    RecordingTrace trace;
    ResScript script;
    script.SetScriptFileName("t.scp");
    const bool ok = script.LoadScript(MemStream(c.text), c.autoId);
    if (c.tree) {
        ASSERT_TRUE(ok);
        ASSERT_NE(nullptr, script.GetResObjectRoot());
        EXPECT_EQ(c.tree, Describe(script.GetResObjectRoot()));
    } else {
        EXPECT_FALSE(ok);
        // A failed load keeps no half-built tree, not even the root.
        EXPECT_EQ(nullptr, script.GetResObjectRoot());
        EXPECT_EQ(0, script.GetObjectCount());
        bool named = false;
        const std::string head = "t.scp 第 " + std::to_string(c.errorLine) + " 行";
        for (const auto& l : trace.Lines())
            if (l.first == TL_ERROR && l.second.compare(0, head.size(), head) == 0) named = true;
        EXPECT_TRUE(named) << "no error trace naming line " << c.errorLine;
    }
}

// Row names become test names: letters, digits and underscores only, and no two alike.
INSTANTIATE_TEST_SUITE_P(Cases, ResDecoderParse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

TEST(ResDecoder, RepeatedIdIsTracedAndTheEarlierObjectFreed) {
    RecordingTrace trace;
    ResScript script;
    script.SetScriptFileName("dup.scp");
    ASSERT_TRUE(script.LoadScript(
        MemStream("Object A = 3\n{\nObject C = 5\n{\n}\n}\nObject B = 3\n{\n}\nObject E = 6\n{\n}\n"), false));
    EXPECT_EQ(std::string("B"), script.GetResObject(3)->GetObjectName());
    EXPECT_EQ(nullptr, script.GetResObject(5)) << "what hung below the earlier object goes with it";
    EXPECT_EQ(3, script.GetObjectCount()) << "root, B and E";
    // Traced at normal level, not as an error, since the load goes on.
    EXPECT_TRUE(HasTrace(trace, TL_NORMAL, "ID(3) same, name=Root!"));
    // The leak checker tells whether the earlier object and its child were freed.
    EXPECT_EQ(2, script.GetResObjectRoot()->GetSubObjectCount());
}

TEST(ResDecoder, AFreedReplacementLeavesNoEntryLeadingNowhere) {
    RecordingTrace trace;
    ResScript script;
    // Q's child 2 is taken over by R, which hangs below P; P's id then goes to S, freeing
    // P and R: Q's entry 2 must go too.
    ASSERT_TRUE(script.LoadScript(MemStream("Object Q = 1\n{\nObject E = 2\n{\n}\n}\nObject P = 3\n{\n"
                                            "Object R = 2\n{\n}\n}\nObject S = 3\n{\n}\n"),
                                  false));
    EXPECT_EQ(nullptr, script.GetResObject(2));
    // Once R had replaced E, Q's entry 2 led to R. Had it outlived R, this count and any walk over
    // Q's children would reach a freed object.
    EXPECT_EQ(0, script.GetResObject(1)->GetSubObjectCount());
    EXPECT_EQ(3, script.GetObjectCount()) << "root, Q and S";
    EXPECT_EQ("Root#0{MaxID=0}[Q#1{} S#3{}]", Describe(script.GetResObjectRoot()));
}

TEST(ResDecoder, AnIdOfAnEnclosingObjectFailsTheLoad) {
    RecordingTrace trace;
    ResScript script;
    script.SetScriptFileName("loop.scp");
    EXPECT_FALSE(script.LoadScript(MemStream("Object A = 3\n{\nObject B = 4\n{\nObject C = 3\n{\n}\n}\n}\n"), false));
    EXPECT_EQ(nullptr, script.GetResObjectRoot());
    EXPECT_EQ(0, script.GetObjectCount());
    EXPECT_TRUE(HasTrace(trace, TL_ERROR, "loop.scp line 6: object C takes ID(3) of an object it is inside"));
}

TEST(ResDecoder, LineKindsAndStringHelpers) {
    // Kinds expected here: 1 blank, 2 comment or section, 3 open, 4 close, 5 object header in any
    // letter case, 6 property, 0 none of these. "#" and "//" make a comment only at the start of
    // the text, so "a#b = 1" is a property.
    struct {
        const char* line;
        int kind;
    } kinds[] = {{"\n", 1},      {"  \t\r\n", 1}, {"# x\n", 2},     {" [a]\n", 2},       {"//x\n", 2},
                 {"{ x\n", 3},   {"}\n", 4},      {"oBjEcT x\n", 5}, {"Obj = 1\n", 6},    {"a#b = 1\n", 6},
                 {"hello\n", 0}, {"/ x\n", 0},    {"x", 0},          {"a /x = 1\n", 6}};
    for (const auto& k : kinds) EXPECT_EQ(k.kind, CResDecoder::GetLineType(k.line)) << k.line;

    std::string s = "abcdef";
    // Positions returned count from 1, leaving 0 for "not found"; a start of 3 is already past the
    // "c".
    EXPECT_EQ(3, _find_char(s, 'c', 0));
    EXPECT_EQ(0, _find_char(s, 'c', 3));
    EXPECT_EQ(0, _find_char(s, 'a', 99));
    // Both ends count from 0 and are included: 2 to 3 gives two characters.
    EXPECT_STREQ("cd", _mid(s, 2, 3));
    s = "abc";
    // Counts beyond either end are clamped: -1 erases nothing and 10 erases all three characters.
    EXPECT_STREQ("abc", _erase_left(s, -1));
    EXPECT_STREQ("", _erase_left(s, 10));
    s = "abc";
    EXPECT_STREQ("abc", _left(s, 10));
    EXPECT_STREQ("", _left(s, -2));
}

// Each bare "{" opens a nameless object inside the one before, and none is closed, so the count is
// 100000 plus the root. Code that recurses once per level while loading or freeing could exhaust
// the stack here; Describe does so, which rules it out for this tree.
TEST(ResDecoder, DeepNestingLoadsAndReleases) {
    std::string text;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) text += "{\n";
    ResScript script;
    ASSERT_TRUE(script.LoadScript(MemStream(text), false));
    EXPECT_EQ(depth + 1, script.GetObjectCount());
    // Unlike a script that loaded empty text, an emptied one has no root left to count.
    script.Empty();
    EXPECT_EQ(0, script.GetObjectCount());
}
