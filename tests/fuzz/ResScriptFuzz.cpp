// Reads the input as an object script, with file ids and with automatic ids, and checks
// that every list entry leads to an object and every registered object hangs in the tree
// under its own parent, once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SrcKernel/Bcl/script/MemStream.h"
#include "script/ResDecoder.h"
#include "script/ResScript.h"
#include "FuzzCheck.h"

static int CountTree(ResScript& script) {
    IResObject* root = script.GetResObjectRoot();
    CHECK(root);
    int count = 0;
    std::vector<IResObject*> stack{root};
    while (!stack.empty()) {
        IResObject* o = stack.back();
        stack.pop_back();
        ++count;
        for (int i = 0; i < o->GetSubObjectCount(); ++i) {
            IResObject* child = o->GetSubObjectByIndex(i, false);
            CHECK(child);
            CHECK(child->GetID() != 0);
            // A repeated id leaves the earlier object's list entry leading to the later
            // object, which hangs under its own parent and is counted there.
            if (child->GetParentID() == o->GetID()) stack.push_back(child);
        }
    }
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool autoId : {false, true}) {
        ResScript script;
        script.SetScriptFileName("fuzz.scp");
        if (script.LoadScript(MemStream(text), autoId)) {
            CHECK(CountTree(script) == script.GetObjectCount());
        } else {
            CHECK(!script.GetResObjectRoot());
        }
    }
    std::string line(text.substr(0, 64));
    const int kind = CResDecoder::GetLineType(line);
    CHECK(kind >= 0 && kind <= 6);
    return 0;
}
