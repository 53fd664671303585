// Any bytes as the rows of one display configuration table (the first byte picks which):
// every row is read or traced and skipped, and the lookups answer from what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SrcKernel/Bcl/script/MemStream.h"
#include "Display/DisplayTables.h"
#include "support/RecordingTrace.h"
#include "tables/CsvScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RecordingTrace trace;
    if (size < 1) return 0;
    static const char* const kPaths[] = {"Data/Configs/Static.txt",       "Data/Configs/Magic.txt",
                                         "Data/Configs/Part.txt",         "Data/Configs/Particle.txt",
                                         "Data/Configs/ShakeScreen.txt",  "Data/Configs/CreatureActionSound.txt"};
    const char* path = kPaths[data[0] % 6];
    Txt table(path);
    if (!table.LoadScript(MemStream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))) return 0;
    DisplayTables tables;
    tables.LoadByPath(&table, path);
    for (auto& entry : tables.GetStaticObjectList()) tables.GetStaticObjectConfig(entry.first);
    for (auto& entry : tables.GetMagicConfigMap()) tables.GetMagicConfig(entry.first);
    for (auto& entry : tables.GetPartTable()) tables.GetCreaturePartConfig(entry.first);
    for (long id = 0; id < 4; ++id) {
        tables.GetShakeInfo(id);
        tables.GetCreatureActionSound(id, "a", int(id));
        tables.GetAvailPartList(id, int(id));
    }
    trace.Clear();
    return 0;
}
