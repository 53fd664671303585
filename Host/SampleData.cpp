/*
 * Puts the sample data where the loaders look for it, then loads one object script and one table
 * through the script manager and traces their contents. The script comes from the app package but
 * the table from the writable folder, so CopyPackagedData has to run before LoadSampleData. The
 * two samples are tried independently: a failure goes to stderr and lowers the returned count
 * without stopping the other.
 */
#include "SampleData.h"

#include <cstdio>
#include <filesystem>

#include "ITrace.h"
#include "script/IResScript.h"
#include "script/ScriptUpdateManager.h"
#include "tables/ICsvScript.h"

namespace {

const char kScript[] = "Data/Configs/Sample.scp";
const char kTable[] = "Data/Configs/Sample.txt";

// Traces an object before its children, indented by two spaces a level, so depth 2 gives four
// spaces.
void TraceObject(IResObject* o, int depth) {
    if (g_pTrace)
        g_pTrace->TraceLn("sample script: %s%s:%s id %d, %d properties", std::string(depth * 2, ' '),
                          o->GetObjectName(), o->GetTypeName(), static_cast<int>(o->GetID()),
                          o->GetPropertyCount());
    for (int i = 0; i < o->GetSubObjectCount(); ++i) TraceObject(o->GetSubObjectByIndex(i, false), depth + 1);
}

}  // namespace

bool CopyPackagedData(const std::string& samples, const std::string& writable) {
    std::error_code ec;
    // "Data" is appended directly, so writable must end with a slash: "w/" gives "w/Data".
    std::filesystem::create_directories(writable + "Data", ec);
    std::filesystem::copy(samples + "/Data", writable + "Data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          ec);
    if (ec)
        std::fprintf(stderr, "brisk_host: sample data not copied from %s/Data to %sData: %s\n", samples.c_str(),
                     writable.c_str(), ec.message().c_str());
    return !ec;
}

int LoadSampleData() {
    int loaded = 0;
    ScriptUpdateManager* scripts = ScriptUpdateManager::GetInstance();

    // Object scripts load from the app package (the assets folder).
    boost::shared_ptr<IResScript> script = scripts->LoadResScript(kScript, false, false, false, true);
    if (script && script->GetResObjectRoot()) {
        IResObject* root = script->GetResObjectRoot();
        // The root itself isn't traced; its children start at depth 0.
        for (int i = 0; i < root->GetSubObjectCount(); ++i) TraceObject(root->GetSubObjectByIndex(i, false), 0);
        std::printf("brisk_host: %s: %d objects\n", kScript, script->GetObjectCount());
        ++loaded;
    } else {
        std::fprintf(stderr, "brisk_host: %s did not load\n", kScript);
    }

    // Tables are read from the writable folder (CopyPackagedData put it there).
    boost::shared_ptr<ICsvScript> table = scripts->LoadTxtScript(kTable);
    if (table) {
        // Bound is one past the last row: with a bound of 4 the loop visits rows 1 to 3, and 3 is
        // the number printed below.
        for (int r = 1; r < table->Bound(); ++r) {  // row 0 is the comment row
            ICsvRow* row = table->GetData(r);
            if (!row || !g_pTrace) continue;
            g_pTrace->TraceLn("sample table row %d: id %d, name '%s', speed %d", r, static_cast<int>((*row)[0]),
                              (*row)[1].GetString(), static_cast<int>((*row)[2]));
        }
        std::printf("brisk_host: %s: %d data rows\n", kTable, table->Bound() - 1);
        ++loaded;
    } else {
        std::fprintf(stderr, "brisk_host: %s did not load\n", kTable);
    }
    return loaded;
}
