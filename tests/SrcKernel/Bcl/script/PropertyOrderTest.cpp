// The order in which an object lists its properties (and so the order of saved files):
// the order a boost::unordered_map<std::string, std::string> of 11 buckets gives after the
// same history of sets, erasures, clears and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>

#include "SrcKernel/Bcl/FileSystem/FileTestFixture.h"
#include "SrcKernel/Bcl/script/MemStream.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

namespace {

typedef boost::unordered_map<std::string, std::string> Reference;

std::vector<std::pair<std::string, std::string>> Listed(IResObject* o) {
    std::vector<std::pair<std::string, std::string>> out;
    const int n = o->GetPropertyCount();
    for (int i = 0; i < n; ++i) {
        const std::string k = i == 0 ? o->GetFirstProperty() : o->GetNextProperty();
        out.emplace_back(k, o->GetPropertyString(k.c_str(), "<absent>"));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Listed(const Reference& r) {
    return std::vector<std::pair<std::string, std::string>>(r.begin(), r.end());
}

std::string Key(std::mt19937& rng, int pool) {
    const int i = static_cast<int>(rng() % static_cast<unsigned>(pool));
    // Keys of several lengths, some sharing long prefixes.
    switch (i % 4) {
        case 0: return "k" + std::to_string(i);
        case 1: return "Property_with_a_longer_name_" + std::to_string(i);
        case 2: return std::string(1 + i % 7, char('a' + i % 26));
        default: return std::to_string(i * 7919);
    }
}

// Replays random histories on an object and on the reference; after each step both list
// the same pairs in the same order.
struct History {
    unsigned seed;
    int keyPool;  // distinct keys in play: below and far above the first growth points
    int steps;
};

class PropertyOrder : public ::testing::TestWithParam<History> {};

}  // namespace

TEST_P(PropertyOrder, MatchesTheReferenceAfterEveryStep) {
    const History h = GetParam();
    std::mt19937 rng(h.seed);
    ResScript script;
    script.Create(0);
    IResObject* o = script.GetResObjectRoot()->CreateSubObject(-1, 0);
    Reference ref(11);
    for (int step = 0; step < h.steps; ++step) {
        const unsigned op = rng() % 100;
        if (op < 70) {
            const std::string k = Key(rng, h.keyPool), v = "v" + std::to_string(rng() % 1000);
            o->SetPropertyString(k.c_str(), v.c_str());
            ref[k] = v;
        } else if (op < 93) {
            const std::string k = Key(rng, h.keyPool);
            o->EraseProperty(k.c_str());
            ref.erase(k);
        } else if (op < 95) {
            o->Empty();
            ref.clear();
        } else if (op < 97) {
            // A copy lists what the copied map gives when assigned to a fresh one.
            IResObject* copy = o->Duplicate(nullptr, false);
            Reference fresh(11);
            fresh = ref;
            ASSERT_EQ(Listed(fresh), Listed(copy)) << "copy at step " << step;
            delete static_cast<ResObject*>(copy);
        } else {
            const std::string k = Key(rng, h.keyPool);
            ASSERT_EQ(ref.count(k) ? ref[k] : std::string("<absent>"), o->GetPropertyString(k.c_str(), "<absent>"));
        }
        if (step % 7 == 0 || step + 1 == h.steps) {
            ASSERT_EQ(Listed(ref), Listed(o)) << "step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Histories, PropertyOrder,
                         ::testing::Values(History{1, 6, 400}, History{2, 20, 600}, History{3, 40, 1500},
                                           History{4, 300, 4000}, History{5, 3000, 12000}));

// A loaded file lists each object's properties as the reference would after inserting
// them in file order (a repeated key keeps its first place and takes the last value), and
// caller changes after the load keep to the same rule.
TEST(PropertyOrderLoaded, LoadedAndChangedObjectsListLikeTheReference) {
    std::mt19937 rng(7);
    std::string text = "\xEF\xBB\xBFMaxID = 0\n";
    std::vector<Reference> refs;
    const int objects = 300;
    for (int id = 1; id <= objects; ++id) {
        refs.emplace_back(11);
        text += "Object O" + std::to_string(id) + ":T = " + std::to_string(id) + "\n{\n";
        const int n = static_cast<int>(rng() % 60);
        for (int p = 0; p < n; ++p) {
            const std::string k = Key(rng, 80), v = "value " + std::to_string(rng() % 100000);
            text += "\t" + k + " = " + v + "\r\n";
            refs.back()[k] = v;
        }
        text += "}\n";
    }
    ResScript script;
    ASSERT_TRUE(script.LoadScript(MemStream(text), false));
    for (int id = 1; id <= objects; ++id) {
        IResObject* o = script.GetResObject(static_cast<unsigned long>(id));
        ASSERT_NE(nullptr, o);
        Reference& ref = refs[static_cast<size_t>(id - 1)];
        ASSERT_EQ(Listed(ref), Listed(o)) << "object " << id;
        for (int c = 0; c < 30; ++c) {
            const std::string k = Key(rng, 120);
            if (rng() % 3 == 0) {
                o->EraseProperty(k.c_str());
                ref.erase(k);
            } else {
                o->SetPropertyString(k.c_str(), ("new " + k).c_str());
                ref[k] = "new " + k;
            }
        }
        ASSERT_EQ(Listed(ref), Listed(o)) << "object " << id << " after changes";
    }
}

// More distinct keys than the reader keeps one copy of: each still reads back, in order.
TEST(PropertyOrderLoaded, AFileOfManyDistinctKeysListsLikeTheReference) {
    std::string text = "Object Wide = 1\n{\n";
    Reference ref(11);
    for (int k = 0; k < 70000; ++k) {
        const std::string key = "key" + std::to_string(k * 7 % 70001), value = std::to_string(k);
        text += key + " = " + value + "\n";
        ref[key] = value;
    }
    text += "}\n";
    ResScript script;
    ASSERT_TRUE(script.LoadScript(MemStream(text), false));
    IResObject* o = script.GetResObject(1);
    ASSERT_NE(nullptr, o);
    EXPECT_EQ(Listed(ref), Listed(o));
    EXPECT_STREQ("34", o->GetPropertyString("key238", ""));
}

namespace {

class SavedScript : public FileTest {};

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// A varied script: nesting, comments, blank and CRLF lines, blanks around keys and values,
// repeated keys, objects without type or properties.
std::string VariedScript() {
    std::mt19937 rng(11);
    std::string text = "\xEF\xBB\xBFMaxID = 0\nRootKey=root value\n";
    int id = 0, depth = 0;
    for (int i = 0; i < 2000; ++i) {
        const unsigned op = rng() % 10;
        if ((op < 3 && depth > 0) || depth > 8) {
            text += std::string(static_cast<size_t>(depth - 1), '\t') + "}\n";
            --depth;
            continue;
        }
        const std::string tabs(static_cast<size_t>(depth), '\t');
        ++id;
        text += "\n" + tabs + "Object Obj_" + std::to_string(id) + (op == 9 ? "" : ":Type" + std::to_string(op)) +
                " = " + std::to_string(id) + "\n" + tabs + "{\n";
        const int n = static_cast<int>(rng() % 25);
        for (int p = 0; p < n; ++p) {
            const std::string k = Key(rng, 50);
            text += tabs + (p % 5 == 0 ? "\t  " : "\t") + k + (p % 3 ? " = " : "=") + "v" + std::to_string(rng() % 999) +
                    (p % 4 ? "\n" : " \r\n");
            if (p % 6 == 0) text += tabs + "\t// comment " + std::to_string(p) + "\n";
        }
        ++depth;
    }
    while (depth-- > 0) text += std::string(static_cast<size_t>(depth), '\t') + "}\n";
    return text;
}

}  // namespace

// The saved bytes of a large varied script, loaded and then changed by a caller, are those
// this code has always written (a checksum of them taken from the writer as it was).
TEST_F(SavedScript, LoadedChangedAndSavedBytesStayAsTheyWere) {
    ResScript script;
    ASSERT_TRUE(script.LoadScript(MemStream(VariedScript()), false));
    std::mt19937 rng(5);
    for (unsigned long id = 1; id <= script.GetMaxID(); id += 3) {
        IResObject* o = script.GetResObject(id);
        ASSERT_NE(nullptr, o);
        o->SetPropertyString(Key(rng, 60).c_str(), "set");
        o->EraseProperty(Key(rng, 50).c_str());
        if (id % 7 == 0) o->SetObjectInfo("Renamed", "NewType");
    }
    script.GetResObjectRoot()->SetPropertyString("Added", "1");
    ASSERT_TRUE(script.SaveScript("varied.scp"));
    const std::string saved = ReadFile(writable + "varied.scp");
    EXPECT_EQ(344313u, saved.size());
    EXPECT_EQ(18323208642789579616ull, Fnv1a(saved));
}
