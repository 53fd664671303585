// Reads the input as a CSV and a TXT table and through the line reader with a small
// buffer of a size taken from the input: rows hold exactly the column count of cells
// and no line grows past its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "../SrcKernel/Bcl/script/MemStream.h"
#include "tables/CsvScript.h"
#include "FuzzCheck.h"

template <class Table>
static void Check(const std::string& text) {
    Table table("fuzz");
    const bool ok = table.LoadScript(MemStream(text));
    CHECK(ok == (table.GetFormatRow() != nullptr));
    CHECK(table.GetColCount() <= CsvRow::kMaxFormatFields);
    for (int r = 0; r < table.Bound(); ++r) {
        CsvRow* row = static_cast<CsvRow*>(table.GetData(r));
        CHECK(row && row->Size() == table.GetColCount());
        for (int c = 0; c < row->Size(); ++c) {
            const Variant& v = (*row)[c];
            if (v.GetType() != Variant::enType_EMPTY) CHECK(v.GetString().size() < Csv::kLineBufferSize);
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Check<Csv>(text);
    Check<Txt>(text);

    const int bufferSize = 1 + data[0] % 16;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    IFileStreamPtr in = MemStream(text);
    for (int lines = 0; lines < 4096; ++lines) {
        const char* line = GetCSVLine(buffer.get(), bufferSize, in);
        if (!line) break;
        CHECK(std::strlen(line) < static_cast<size_t>(bufferSize));
    }
    return 0;
}
