// Parse throughput of 5 MB tables and object scripts read from memory, next to a plain
// line split of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "FileSystem/XMemFile.h"
#include "script/ResScript.h"
#include "tables/CsvScript.h"

namespace {

const size_t kTarget = 5u << 20;

std::string MakeTable(char sep) {
    std::string s;
    s += std::string("id") + sep + "name" + sep + "list" + sep + "note\n";
    s += std::string("#") + sep + "comment" + sep + "c" + sep + "c\n";
    for (int i = 0; s.size() < kTarget; ++i)
        s += std::to_string(i) + sep + "name_" + std::to_string(i) + sep + "\"1,2,3\"" + sep +
             "\"a longer note with \"\"quotes\"\" in it\"\n";
    return s;
}

std::string MakeScript() {
    std::string s = "\xEF\xBB\xBFMaxID = 0\n";
    for (int i = 1; s.size() < kTarget; ++i) {
        s += "\nObject Item" + std::to_string(i) + ":Button = " + std::to_string(i) + "\n{\n";
        s += "\tWidth = 120\n\tHeight = 32\n\tText = item number " + std::to_string(i) + "\n\tList = 1,2,3,4\n";
        s += "\t// a comment line\n}\n";
    }
    return s;
}

IFileStreamPtr Stream(const std::string& bytes) {
    unsigned char* data = new unsigned char[bytes.size()];
    std::memcpy(data, bytes.data(), bytes.size());
    return IFileStreamPtr(new XMemFile(data, static_cast<uint32_t>(bytes.size()), "bench", FILE_FLAG_READ));
}

// The floor: every line cut out of the bytes once, as one pass over a stream.
void BM_PlainLineSplit(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        IFileStreamPtr in = Stream(bytes);
        std::string all(bytes.size(), '\0');
        in->Read(&all[0], all.size());
        size_t lines = 0, start = 0;
        std::string line;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            line.assign(all, start, end - start);
            benchmark::DoNotOptimize(line.data());
            ++lines;
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

template <class Table>
void TableLoad(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        Table table("bench");
        benchmark::DoNotOptimize(table.LoadScript(Stream(bytes)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_Csv(benchmark::State& state, const std::string& bytes) { TableLoad<Csv>(state, bytes); }
void BM_Txt(benchmark::State& state, const std::string& bytes) { TableLoad<Txt>(state, bytes); }

void BM_Script(benchmark::State& state, const std::string& bytes) {
    for (auto _ : state) {
        ResScript script;
        benchmark::DoNotOptimize(script.LoadScript(Stream(bytes), false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

const std::string& CsvBytes() {
    static const std::string s = MakeTable(',');
    return s;
}
const std::string& TxtBytes() {
    static const std::string s = MakeTable('\t');
    return s;
}
const std::string& ScriptBytes() {
    static const std::string s = MakeScript();
    return s;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Csv, csv_5mb, CsvBytes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLineSplit, csv_5mb, CsvBytes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Txt, txt_5mb, TxtBytes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLineSplit, txt_5mb, TxtBytes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, scp_5mb, ScriptBytes())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainLineSplit, scp_5mb, ScriptBytes())->Unit(benchmark::kMillisecond);
