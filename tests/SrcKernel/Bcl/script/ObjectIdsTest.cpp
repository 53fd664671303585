// Objects found by id whatever the order and spread of the ids a file gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SrcKernel/Bcl/script/MemStream.h"
#include "script/ResObject.h"
#include "script/ResScript.h"

TEST(ObjectIds, FarAndNearIdsInAnyOrderLeadToTheirObjects) {
    // Far ids first, then a run that grows past some of them, then far ones again.
    std::vector<uint32_t> ids = {3000, 2000000000u, 70000, 5};
    for (uint32_t id = 1; id <= 4000; ++id)
        if (id != 3000 && id != 5) ids.push_back(id);
    ids.push_back(2147483646u);
    std::string text = "MaxID = 0\n";
    for (uint32_t id : ids) text += "Object N" + std::to_string(id) + " = " + std::to_string(id) + "\n{\n}\n";
    ResScript script;
    ASSERT_TRUE(script.LoadScript(MemStream(text), false));
    EXPECT_EQ(static_cast<int>(ids.size()) + 1, script.GetObjectCount());
    for (uint32_t id : ids) {
        IResObject* o = script.GetResObject(id);
        ASSERT_NE(nullptr, o) << id;
        EXPECT_EQ("N" + std::to_string(id), o->GetObjectName());
    }
    EXPECT_EQ(nullptr, script.GetResObject(4001));
    EXPECT_EQ(nullptr, script.GetResObject(69999));
    // Erased ids lead nowhere, near or far; the others stay.
    IResObject* root = script.GetResObjectRoot();
    for (uint32_t id : {3000u, 2000000000u, 7u}) EXPECT_TRUE(root->EraseSubObjectByID(static_cast<int>(id)));
    for (uint32_t id : {3000u, 2000000000u, 7u}) EXPECT_EQ(nullptr, script.GetResObject(id)) << id;
    EXPECT_NE(nullptr, script.GetResObject(70000));
    EXPECT_NE(nullptr, script.GetResObject(8));
    EXPECT_EQ(static_cast<int>(ids.size()) - 2, script.GetObjectCount());
    EXPECT_EQ(static_cast<int>(ids.size()) - 3, root->GetSubObjectCount());
}
